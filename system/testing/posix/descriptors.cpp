// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/descriptors.h"

#include "system/posix/native.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

namespace Vorquell {

namespace {

// Opens pipes, nodes and terminals as owned, close-on-exec handles, and interrupts system calls
// with a repeating SIGALRM. The signal's former action sits in this one variable, filled by the
// constructor and put back by the destructor, so only one AlarmEveryMillisecond may live at a
// time.
struct sigaction previousAlarmAction = {};

// Empty, but not the same as SIG_IGN: an ignored signal would interrupt no call.
void ignoreAlarm(int)
{
}

} // namespace

PipeEnds makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    return {NativeFile::adopt(ends[0]), NativeFile::adopt(ends[1])};
}

FileHandle openForReading(const QString& path)
{
    return NativeFile::adopt(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

FileHandle openTerminal(const QString& path)
{
    return NativeFile::adopt(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
}

FileHandle openWithoutWaiting(const QString& path)
{
    return NativeFile::adopt(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

bool isNonBlocking(const FileHandle& file)
{
    return (::fcntl(NativeFile::descriptor(file), F_GETFL) & O_NONBLOCK) != 0;
}

bool waitReadable(const FileHandle& file, int ms)
{
    pollfd wanted{NativeFile::descriptor(file), POLLIN, 0};
    // A timeout gives 0 and an error -1, so both count as nothing to read; a hang-up counts as
    // readable.
    return ::poll(&wanted, 1, ms) == 1;
}

AlarmEveryMillisecond::AlarmEveryMillisecond()
{
    struct sigaction action = {};
    action.sa_handler = ignoreAlarm;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGALRM, &action, &previousAlarmAction) != 0)
        return;
    // The interval comes first, then the first expiry, each 1000 microseconds; a zero expiry would
    // leave the timer off.
    const itimerval every{{0, 1000}, {0, 1000}};
    m_running = ::setitimer(ITIMER_REAL, &every, nullptr) == 0;
}

AlarmEveryMillisecond::~AlarmEveryMillisecond()
{
    // The timer stops before the old action returns, since SIGALRM's default action would end the
    // process.
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previousAlarmAction, nullptr);
}

void AlarmEveryMillisecond::blockInThisThread()
{
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    // The mask belongs to the thread; threads it starts later inherit it.
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
}

} // namespace Vorquell
