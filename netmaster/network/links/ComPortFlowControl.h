#pragma once
// Flow control that the serial port driver cannot set by itself: RTS/CTS and
// XON/XOFF on one line at once (handshaking code 3). The driver offers one
// kind at a time, so after it has opened the line with RTS/CTS the software
// flow control is added to the line's settings directly.

#include <QString>

// Adds XON/XOFF in both directions to the open terminal fd, keeping RTS/CTS
// and every other setting. False, with the reason in *error, when the line's
// settings cannot be read or written.
bool AddSoftwareFlowControl(int fd, QString* error);
