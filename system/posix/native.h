// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

namespace Vorquell {

// The descriptors behind the file module's handles and locks, for this system's own code.
class NativeFile
{
public:
    static int descriptor(const FileHandle& file) { return int(file.m_native); }
    // Takes over the descriptor; one that failed to open (-1) makes an invalid handle.
    static FileHandle adopt(int descriptor)
    {
        FileHandle file;
        file.m_native = descriptor;
        return file;
    }
    // Gives the descriptor back without closing it.
    static int release(FileHandle& file) { return int(std::exchange(file.m_native, FileHandle::Closed)); }
    static FileLock lockOf(int descriptor) { return FileLock(descriptor); }
    static int descriptor(const FileLock& lock) { return int(lock.m_native); }
};

// The error of this number, in the system's words.
SystemError systemErrorOf(int errorNumber);

} // namespace Vorquell
