#pragma once
// A serial line as the RS232 line controller uses it: open, write, take what
// arrived, and hear when text arrives or the line is lost. The program opens
// COM ports through QtSerialLine; tests can put any device behind it.
// User-interface thread only.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // Opens the line; false with a description of the failure in ErrorText.
    virtual bool Open(QString& ErrorText) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Queues Data for sending; false when the line is not open or refused it.
    virtual bool Write(const QByteArray& Data) = 0;
    // Number of received bytes waiting, and taking them.
    virtual int64_t BytesWaiting() const = 0;
    virtual QByteArray TakeWaiting() = 0;

    // Called when received bytes wait (from the event loop, never from inside
    // a call of this object).
    std::function<void()> OnReceive;
    // Called once when an open line fails for good (the adapter was
    // unplugged); the line is closed by then. The text says why.
    std::function<void(const QString& Reason)> OnLost;
};

// Makes the line of COM port PortNumber (1 to 16), not yet open.
using SerialLineFactory = std::function<std::unique_ptr<SerialLine>(int32_t PortNumber)>;
