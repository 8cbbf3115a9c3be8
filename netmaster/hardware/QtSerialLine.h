#pragma once
// A SerialLine on a serial device (a COM port's device, a USB adapter or a
// pseudo-terminal) through QSerialPort: 9600 bits per second, 8 data bits, no
// parity, one stop bit, no flow control, the line controller's own settings.

#include "netmaster/hardware/SerialLine.h"

#include <QObject>
#include <QSerialPort>

class QtSerialLine : public QObject, public SerialLine
{
    Q_OBJECT
public:
    explicit QtSerialLine(const QString& DevicePath);
    ~QtSerialLine() override;

    bool Open(QString& ErrorText) override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(const QByteArray& Data) override;
    int64_t BytesWaiting() const override;
    QByteArray TakeWaiting() override;

    QString DevicePath() const { return m_Port.portName(); }

private:
    void OnError(QSerialPort::SerialPortError Error);

    QSerialPort m_Port;
    QString m_strDevicePath;
};
