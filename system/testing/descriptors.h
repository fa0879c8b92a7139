// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>

// Descriptors a test holds itself: pipes, any node opened as it is, and signals that break into
// the waits of system calls.
namespace Vorquell {

struct PipeEnds
{
    FileHandle readEnd;
    FileHandle writeEnd;
};

// A fresh pipe; both ends invalid when it could not be made.
PipeEnds makePipe();

// Opens any node for reading as it is, a device too (the program's own opens refuse those).
FileHandle openForReading(const QString& path);

// Opens a terminal read-write without making it this process's controlling terminal.
FileHandle openTerminal(const QString& path);

// For reading, without waiting for a FIFO's writer.
FileHandle openWithoutWaiting(const QString& path);

// Whether reads and writes on the descriptor return at once instead of waiting.
bool isNonBlocking(const FileHandle& file);

// Waits at most `ms` milliseconds for something to read on the descriptor.
bool waitReadable(const FileHandle& file, int ms);

// While it lives, an alarm signal every millisecond, caught by a handler that does nothing and
// without restarting the call it broke into, so waiting system calls fail with EINTR.
class AlarmEveryMillisecond
{
public:
    AlarmEveryMillisecond();
    ~AlarmEveryMillisecond();
    AlarmEveryMillisecond(const AlarmEveryMillisecond&) = delete;
    AlarmEveryMillisecond& operator=(const AlarmEveryMillisecond&) = delete;

    bool isRunning() const { return m_running; }

    // Keeps the alarms away from the calling thread, so they reach the others.
    static void blockInThisThread();

private:
    bool m_running = false;
};

} // namespace Vorquell
