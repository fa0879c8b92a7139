// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Limits a test puts on itself or on a child, and what the process has used.
namespace Vorquell {

// While it lives, this process may make no file larger than the bytes given: a full disk the
// test can make. A write past it fails with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    qint64 m_previous = 0;
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

// For a child about to run its program (QProcess::setChildProcessModifier): no file larger than
// the bytes given, a write past it failing with EFBIG, for the rest of its life.
void limitFileSizeForGood(qint64 bytes);

// For a child about to run its program: at most this much address space.
void limitAddressSpaceForGood(qint64 bytes);

// CPU time this process has used, user and system together.
double cpuSeconds();

// The size of a memory page, as /proc counts memory.
qint64 memoryPageSize();

} // namespace Vorquell
