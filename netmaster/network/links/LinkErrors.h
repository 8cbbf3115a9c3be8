#pragma once
// Error numbers of the network links, as the comm control and the control
// server report a failed opening (LastErrorNumber) and their error events.
//
// Ranges keep them apart from every other error number of the program and
// never give 0 (which means "no error"):
//   20000 + the socket error code (QAbstractSocket::SocketError; 19999 unknown),
//   21000 + the serial port error code (QSerialPort::SerialPortError),
//   20999 a setting that cannot be used (target, port, address, line settings).

#include <QAbstractSocket>
#include <QSerialPort>
#include <cstdint>

namespace LinkErrors {

inline constexpr int32_t SocketBase = 20000;
inline constexpr int32_t SerialBase = 21000;
inline constexpr int32_t BadSettings = 20999;

inline int32_t FromSocketError(QAbstractSocket::SocketError error)
{
    return SocketBase + static_cast<int32_t>(error);
}

inline int32_t FromSerialError(QSerialPort::SerialPortError error)
{
    return SerialBase + static_cast<int32_t>(error);
}

} // namespace LinkErrors
