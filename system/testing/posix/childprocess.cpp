// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/childprocess.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace Vorquell {

// Forks, signals and reaps processes for tests; a child not yet waited for is reaped by the
// destructor, which blocks until it ends.
bool isRoot()
{
    return ::geteuid() == 0;
}

bool sendSignal(qint64 pid, int signalNumber)
{
    return ::kill(static_cast<pid_t>(pid), signalNumber) == 0;
}

bool raiseInThisProcess(int signalNumber)
{
    return ::kill(::getpid(), signalNumber) == 0;
}

ChildProcess::ChildProcess(const std::function<void()>& run)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        run();
        ::_exit(0);
    }
    // A failed fork leaves -1 here, so wait() returns false at once.
    m_pid = pid;
}

ChildProcess::~ChildProcess()
{
    wait();
}

bool ChildProcess::wait()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const bool waited = ::waitpid(static_cast<pid_t>(m_pid), &status, 0) == m_pid;
    // Forgetting the number keeps a second wait(), such as the destructor's, from asking about a
    // child already reaped.
    m_pid = -1;
    return waited;
}

} // namespace Vorquell
