// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/serialline.h"

#include "system/posix/native.h"

#include <cerrno>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace Vorquell {

Result<void, SystemError> switchRtsWhileSending(LineHandle line)
{
    serial_rs485 rs485{};
    const int fd = static_cast<int>(line);
    if (::ioctl(fd, TIOCGRS485, &rs485) != 0)
        return {};
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs485.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND);
    if (::ioctl(fd, TIOCSRS485, &rs485) != 0)
        return failure(systemErrorOf(errno));
    return {};
}

bool lineHungUp(LineHandle line)
{
    pollfd watched{static_cast<int>(line), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace Vorquell
