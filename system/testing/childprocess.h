// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>

// Processes a test starts, signals and asks about.
namespace Vorquell {

// Whether this process runs as root, whom no permission bit stops.
bool isRoot();

// Sends the signal (SIGTERM, SIGHUP, ...) to the process.
bool sendSignal(qint64 pid, int signalNumber);

// Sends the signal to this process.
bool raiseInThisProcess(int signalNumber);

// A copy of this process that runs one function and ends, for a device end or a writer that must
// live apart from the test's own event loop. It has every descriptor the test had.
class ChildProcess
{
public:
    // Starts the child; it ends when `run` returns, without running the parent's exit code.
    explicit ChildProcess(const std::function<void()>& run);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isStarted() const { return m_pid > 0; }
    // Waits until the child has ended; true when it was there to wait for.
    bool wait();

private:
    qint64 m_pid = -1;
};

} // namespace Vorquell
