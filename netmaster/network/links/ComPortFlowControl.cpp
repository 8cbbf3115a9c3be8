/*
 * Adds XON/XOFF input and output flow control to an open terminal, also setting CRTSCTS, by
 * reading, changing and writing back its termios settings.
 */
#include "netmaster/network/links/ComPortFlowControl.h"

#include <cerrno>
#include <cstring>
#include <termios.h>

bool AddSoftwareFlowControl(int fd, QString* error)
{
    termios line{};
    if (::tcgetattr(fd, &line) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    line.c_cflag |= CRTSCTS;
    line.c_iflag |= IXON | IXOFF;
    // TCSANOW applies the change at once, without waiting for pending output to drain.
    if (::tcsetattr(fd, TCSANOW, &line) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}
