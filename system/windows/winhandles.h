// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>
#include <windows.h>

namespace Vorquell {

// The Win32 handles behind the file module's handles and locks, for this system's own code.
class NativeFile
{
public:
    static HANDLE handle(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.m_native); }
    // Takes over the handle; one that failed to open (INVALID_HANDLE_VALUE) makes an invalid one.
    static FileHandle adopt(HANDLE handle)
    {
        FileHandle file;
        file.m_native = reinterpret_cast<qintptr>(handle);
        return file;
    }
    // Gives the handle back without closing it.
    static HANDLE release(FileHandle& file)
    {
        return reinterpret_cast<HANDLE>(std::exchange(file.m_native, FileHandle::Closed));
    }
    static FileLock lockOf(HANDLE handle) { return FileLock(reinterpret_cast<qintptr>(handle)); }
    static HANDLE handle(const FileLock& lock) { return reinterpret_cast<HANDLE>(lock.m_native); }
};

// The error of this code, in the system's words.
SystemError systemErrorOf(DWORD code);

// The user this process runs as, from its token: whom a file must belong to.
class CurrentUser
{
public:
    CurrentUser();
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

    bool isValid() const { return m_sid != nullptr; }
    PSID sid() const { return m_sid; }
    // As SDDL writes a SID: "S-1-5-21-…".
    QString sidText() const;

private:
    QByteArray m_token;
    PSID m_sid = nullptr;
};

} // namespace Vorquell
