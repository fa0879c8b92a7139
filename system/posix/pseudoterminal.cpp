// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/pseudoterminal.h"

#include "system/deviceholders.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace Vorquell {

namespace {

constexpr std::size_t MaxPassedOver = 64;

} // namespace

PseudoTerminal::PseudoTerminal()
{
    // Raw from the start: a cooked pty alters bytes written before the program opens it
    // (0x03 eaten, 0x11 and 0x13 swallowed, CR turned into LF, echo).
    termios raw{};
    cfmakeraw(&raw);
    int device = -1;
    int serial = -1;
    char name[256] = {};
    // A lock file a dead program left under this number, which this user may not remove, would
    // shut the line to every program of this user: such a pair is held while another is taken,
    // so the number is not handed out again at once.
    std::vector<FileDescriptor> passedOver;
    for (;;) {
        if (::openpty(&device, &serial, name, &raw, nullptr) != 0) {
            m_error = errno;
            return;
        }
        if (passedOver.size() >= MaxPassedOver || !removeStalePortLocks(QString::fromLocal8Bit(name)))
            break;
        passedOver.emplace_back(device);
        passedOver.emplace_back(serial);
    }
    m_device = FileDescriptor(device);
    m_serial = FileDescriptor(serial);
    m_serialEnd = QString::fromLocal8Bit(name);
    ::fcntl(device, F_SETFL, ::fcntl(device, F_GETFL) | O_NONBLOCK);
    // Programs started meanwhile get neither end: a child holding the line would be taken for a
    // program in the port's way, and would keep the line alive after this end closed it.
    ::fcntl(device, F_SETFD, FD_CLOEXEC);
    ::fcntl(serial, F_SETFD, FD_CLOEXEC);

    m_closes = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (m_closes.isValid() &&
        ::inotify_add_watch(m_closes.get(), QFile::encodeName(m_serialEnd).constData(), IN_CLOSE) >= 0) {
        m_closeNotifier = std::make_unique<QSocketNotifier>(m_closes.get(), QSocketNotifier::Read);
        QObject::connect(m_closeNotifier.get(), &QSocketNotifier::activated, [this] { releaseAfterClose(); });
    }
}

PseudoTerminal::~PseudoTerminal() = default;

void PseudoTerminal::releaseAfterClose()
{
    char events[4096];
    while (::read(m_closes.get(), events, sizeof events) > 0) {
    }
    // Whoever still has the line open loses no byte, only the exclusiveness a dead program left.
    int exclusive = 0;
    if (::ioctl(m_serial.get(), TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return;
    ::ioctl(m_serial.get(), TIOCNXCL);
    if (m_released)
        m_released();
}

void PseudoTerminal::close()
{
    m_closeNotifier.reset();
    m_closes.close();
    m_serial.close();
    m_device.close();
}

} // namespace Vorquell
