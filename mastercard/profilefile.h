// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/profilefault.h"
#include "system/fileaccess.h"
#include "system/result.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// A small regular file read without ever blocking: a FIFO, a device, a directory or a huge
// file is refused before a byte is read.
struct SmallFile
{
    QByteArray bytes;
    FileStatus status;
};

Result<SmallFile, ProfileError> readSmallFile(const QString& path, qint64 maxSize);

// Whether a file that holds secrets may be used: it belongs to the user and no one else may
// read or write it.
Result<void, ProfileError> checkSecretsFile(const QString& path, const FileStatus& status);

// Replaces the file as a whole, or leaves it as it was; owner-only (0600) when asked.
Result<void, ProfileError> writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly);

// What about a profile's path stops it from being read or saved, for a reason the operator can
// act on; the window words it in its language.
enum class ProfilePathFault
{
    None,          // nothing about the path itself: the content, or a fault of the moment
    FolderMissing, // the folder to hold the file does not exist
    FolderIsAFile, // a file stands where the path needs a folder
    FolderReadOnly,
    SystemFolder, // in /proc or /sys, which hold no files of anyone's
    IsAFolder,
    SymbolicLink, // saving replaces a file, never writes through a link
    FileMissing,
    NotARegularFile,
    Unreadable,
};

struct ProfilePathProblem
{
    ProfilePathFault fault = ProfilePathFault::None;
    QString folder; // the folder at fault, for the folder faults
};

ProfilePathProblem diagnoseProfilePath(const QString& path, bool saving);

} // namespace Vorquell
