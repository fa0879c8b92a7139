// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/pseudoterminal.h"

#include "system/deviceholders.h"
#include "system/posix/native.h"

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
    std::vector<FileHandle> passedOver;
    for (;;) {
        if (::openpty(&device, &serial, name, &raw, nullptr) != 0) {
            m_error = systemErrorOf(errno);
            return;
        }
        if (passedOver.size() >= MaxPassedOver || !removeStalePortLocks(QString::fromLocal8Bit(name)))
            break;
        passedOver.push_back(NativeFile::adopt(device));
        passedOver.push_back(NativeFile::adopt(serial));
    }
    m_device = NativeFile::adopt(device);
    m_serial = NativeFile::adopt(serial);
    m_serialEnd = QString::fromLocal8Bit(name);
    ::fcntl(device, F_SETFL, ::fcntl(device, F_GETFL) | O_NONBLOCK);
    // Programs started meanwhile get neither end: a child holding the line would be taken for a
    // program in the port's way, and would keep the line alive after this end closed it.
    ::fcntl(device, F_SETFD, FD_CLOEXEC);
    ::fcntl(serial, F_SETFD, FD_CLOEXEC);

    m_closes = NativeFile::adopt(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (m_closes.isValid() &&
        ::inotify_add_watch(NativeFile::descriptor(m_closes), QFile::encodeName(m_serialEnd).constData(),
                            IN_CLOSE) >= 0) {
        m_closeNotifier.reset(newReadNotifier(m_closes, nullptr));
        QObject::connect(m_closeNotifier.get(), &QSocketNotifier::activated, [this] { releaseAfterClose(); });
    }
}

PseudoTerminal::~PseudoTerminal() = default;

void PseudoTerminal::releaseAfterClose()
{
    char events[4096];
    while (::read(NativeFile::descriptor(m_closes), events, sizeof events) > 0) {
    }
    // Whoever still has the line open loses no byte, only the exclusiveness a dead program left.
    int exclusive = 0;
    const int serial = NativeFile::descriptor(m_serial);
    if (::ioctl(serial, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return;
    ::ioctl(serial, TIOCNXCL);
    if (m_released)
        m_released();
}

QSocketNotifier* newReadNotifier(const FileHandle& file, QObject* parent)
{
    return new QSocketNotifier(NativeFile::descriptor(file), QSocketNotifier::Read, parent);
}

void PseudoTerminal::close()
{
    m_closeNotifier.reset();
    m_closes.close();
    m_serial.close();
    m_device.close();
}

} // namespace Vorquell
