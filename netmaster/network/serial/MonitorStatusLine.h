#pragma once
// The status line the monitor port sends each controlling system:
//   <Slave status=OK host=<host> port=<port> />
// In master mode 3 (custom serial control) host and port are the serial
// link's remote address up to its first ":" and the text after it (port
// empty without ":"); in every other mode both are empty (written ""), since
// no serial link carries the commands then. Plain logic.

#include <QString>
#include <cstdint>

QString MonitorStatusLine(int32_t masterMode, const QString& serialRemoteAddress);
