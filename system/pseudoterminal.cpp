// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/pseudoterminal.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>

namespace Vorquell {

PseudoTerminal::PseudoTerminal()
{
    // Raw from the start: a cooked pty alters bytes written before the program opens it
    // (0x03 eaten, 0x11 and 0x13 swallowed, CR turned into LF, echo).
    termios raw{};
    cfmakeraw(&raw);
    int device = -1;
    int serial = -1;
    char name[256] = {};
    if (::openpty(&device, &serial, name, &raw, nullptr) != 0) {
        m_error = errno;
        return;
    }
    m_device = FileDescriptor(device);
    m_serial = FileDescriptor(serial);
    m_serialEnd = QString::fromLocal8Bit(name);
    ::fcntl(device, F_SETFL, ::fcntl(device, F_GETFL) | O_NONBLOCK);
    // Programs started meanwhile get neither end: a child holding the line would be taken for a
    // program in the port's way, and would keep the line alive after this end closed it.
    ::fcntl(device, F_SETFD, FD_CLOEXEC);
    ::fcntl(serial, F_SETFD, FD_CLOEXEC);
}

void PseudoTerminal::close()
{
    m_serial.close();
    m_device.close();
}

} // namespace Vorquell
