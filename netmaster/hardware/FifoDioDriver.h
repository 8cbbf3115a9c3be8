#pragma once
// A simulated Advantech driver that a person (or a script) can drive while
// the program runs. It serves the devices described in <folder>/devices,
// takes input changes from the named pipe <folder>/control and shows the
// output bytes in <folder>/outputs.
//
// <folder>/devices, read once when the driver is made; one device a line,
// "#" starts a comment:
//     <device number> board=<id> ports=<code0>,<code1>,<code2>   (boards 6, 8, 9, 39)
//     <device number> board=<id> in=<inputs> out=<outputs>       (other boards)
// Without the file: device 0, board 8, ports 0,1,2 (port 0 in, port 1 out).
//
// <folder>/control (made when missing), one command a line, all numbers
// decimal, bits as the card sees them electrically (before ActiveLow):
//     bit <device> <port> <bit 0-7> <0|1>     one input bit
//     byte <device> <port> <0-255>            a whole input byte
//     unplug <device> / plug <device>         the device answers "not found" / again
// e.g.  echo "bit 0 0 2 1" > <folder>/control
//
// <folder>/outputs, rewritten after every output write: one line per device
// and port, "device <n> port <p> in <byte> out <byte>" with the bytes as
// 8 binary digits, bit 7 first.

#include "netmaster/hardware/SimDioDriver.h"

#include <QString>

class FifoDioDriver : public SimDioDriver
{
public:
    explicit FifoDioDriver(const QString& Folder);
    ~FifoDioDriver() override;

    bool IsReady() const { return m_Fd >= 0; }
    QString ControlPath() const;
    QString OutputsPath() const;

    // Takes the commands waiting in the control pipe (also done by every
    // input read).
    void TakeCommands();
    // Applies one command line; false (with a log line) when it is not one.
    bool ApplyCommand(const QString& Line);

    int32_t DeviceOpen(int32_t DeviceNumber, int32_t& Handle) override;
    int32_t DioReadPortByte(int32_t Handle, int16_t Port, int16_t& Value) override;
    int32_t DioWritePortByte(int32_t Handle, int16_t Port, int16_t Mask, int16_t State) override;

private:
    void ReadDevices();
    void WriteOutputs();

    QString m_strFolder;
    int m_Fd = -1;
    QByteArray m_Pending;
    std::map<int32_t, bool> m_Unplugged;
};
