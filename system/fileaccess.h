// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"
#include "system/systemerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <optional>
#include <utility>

// The program's one door to files: every open, read, write and lock of a file goes through here,
// so the rules (no link followed unless asked, nothing that could block, a bound on size) are kept
// once, and a port to another system fills in one file.
namespace Vorquell {

class NativeFile;

// An open file, pipe or terminal that closes itself; it moves, never copies. What the system
// knows it by is seen only by the system's own code (NativeFile).
class FileHandle
{
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : m_native(std::exchange(other.m_native, Closed)) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isValid() const { return m_native != Closed; }
    void close();

private:
    friend class NativeFile;
    // Neither a descriptor nor a handle is ever this.
    static constexpr qintptr Closed = -1;
    qintptr m_native = Closed;
};

// A name the system gives as bytes (an argument, an environment variable), as text: none when
// the file-name encoding cannot read the bytes back as they were, as the text would then name
// another file.
std::optional<QString> fileNameAsText(QByteArrayView name);

// Why a file was not opened, read or written. The caller words it for its own reader.
enum class FileFault
{
    SymbolicLink, // the name is a symbolic link and links were not to be followed
    Directory,    // a folder
    NotRegular,   // a FIFO, a device, a socket: nothing that holds a file's bytes
    KernelFile,   // a file of /proc, /sys or another of the kernel's file systems: no data, and
                  // a read may wait for ever (/proc/kmsg)
    TooLarge,     // larger than the caller's bound
    Exists,       // a file that was to be made new: the name is taken, by anything at all
    Missing,      // nothing by that name, or a folder on the way is missing
    System,       // anything else; the system's error says what
};

struct FileError
{
    FileFault fault = FileFault::System;
    SystemError error; // the system's, when it gave one
};

struct FileStatus
{
    qint64 size = 0;
    qint64 names = 1; // the names the file has; none once it is removed, although still open
    bool ownedByCurrentUser = false;
    // Someone but its owner (and on Windows SYSTEM and Administrators) may read or change it.
    bool openToOthers = false;
    QString owner; // as the system names its users: the user number, or the account
    // Who else may read or change it, as the system tells it: "mode 0644", or the accounts the
    // access rules let in.
    QString othersAccess;
};

Result<FileStatus, FileError> fileStatus(const FileHandle& file);

enum class FileAccess
{
    Read,
    Append,     // writes land at the end; a missing file is made, mode 0644 before the umask
    ReadAppend, // as Append, and the file can be read too
    // As Append, but the file is made here and now: a name already there, of any kind, even a
    // dangling link, is refused (FileFault::Exists) and never followed.
    CreateExclusive,
};

struct FileRules
{
    FileAccess access = FileAccess::Read;
    bool followLinks = false;
    qint64 maxSize = -1; // no bound when negative
    // The kernel's own files are refused unless asked for, by the code that reads its attributes.
    bool kernelFiles = false;
};

struct OpenedFile
{
    FileHandle handle;
    FileStatus status; // as it was when opened
};

// Opens a regular file, never waiting for anything: a FIFO without its other end or a device
// cannot hold the open up, and is refused. The handle it gives blocks again.
Result<OpenedFile, FileError> openRegularFile(const QString& path, const FileRules& rules);

// Reads until the end or until `limit` bytes have come, whichever is first.
Result<QByteArray, FileError> readAtMost(const FileHandle& file, qint64 limit);

// A regular file's first `limit` bytes, opened as openRegularFile opens it for reading: no link
// followed, and a FIFO or a device refused rather than waited on. The kernel's files in /proc
// and /sys are read too: this is how their attributes are read.
Result<QByteArray, FileError> readRegularFile(const QString& path, qint64 limit);

// Reads of this handle no longer wait: a read finds what is there or nothing.
void makeNonBlocking(const FileHandle& file);

// What one read of a handle found: bytes, nothing yet (empty, not ended), or the end: the
// other side closed, or an error that will not pass.
struct WaitingBytes
{
    QByteArray bytes;
    bool ended = false;
};

// One read of at most `limit` bytes of what waits on the handle; an interrupted read or one
// that would wait finds nothing yet.
WaitingBytes readWaiting(const FileHandle& file, qint64 limit);

// Reads at most `limit` bytes from `offset` on, leaving the handle's position alone.
Result<QByteArray, FileError> readAt(const FileHandle& file, qint64 offset, qint64 limit);

// A write that stopped before its end.
struct ShortWrite
{
    qint64 written = 0; // how much went out before the error
    FileError error;
};

// Writes every byte, going on after an interrupting signal.
Result<void, ShortWrite> writeAll(const FileHandle& file, QByteArrayView bytes);

// Cuts the file to `size` bytes.
Result<void, FileError> truncateFile(const FileHandle& file, qint64 size);

// Asks the system to put the file's bytes on the disk before it returns.
Result<void, FileError> syncData(const FileHandle& file);

// Puts a folder's entries on the disk: a file just made or removed there stays made or removed.
Result<void, FileError> syncFolder(const QString& folder);

// The longest file name a folder's file system takes, as it counts names: in bytes of the
// name's encoding here, in UTF-16 units on Windows. None when the system does not say.
struct FileNameLimit
{
    qint64 longest = 0;
    bool inBytes = true;

    qint64 lengthOf(const QString& name) const;
};

std::optional<FileNameLimit> fileNameLimit(const QString& folder);

// Removes the name; a link is removed, never followed.
Result<void, FileError> removeFile(const QString& path);

// Gives the file `from` the name `to`, which must be free: nothing there is ever replaced.
Result<void, FileError> renameFile(const QString& from, const QString& to);

// Narrows the file to its owner (0600; on Windows its owner, SYSTEM and Administrators).
Result<void, FileError> makeOwnerOnly(const FileHandle& file);
// The same for a file Qt has open.
Result<void, FileError> makeOwnerOnly(QFileDevice& file);

// Whether the system keeps who may read a file in access lists, as Windows does, rather than in
// the file's mode.
bool systemGuardsFilesByAccessLists();

// Whether the file lives in /proc, /sys or another of the kernel's file systems, whose files call
// themselves regular but are not data.
bool onKernelFileSystem(const FileHandle& file);

// What stands at a path, looked at without opening it or following a final link: for telling
// an operator why a file there could not be read or made.
enum class PathKind
{
    Missing,
    Folder,
    File,
    SymbolicLink,
    Other,         // a FIFO, a device, a socket
    PartNotFolder, // a part of the path before its end is not a folder
};

struct PathFacts
{
    PathKind kind = PathKind::Missing;
    bool readable = false;           // access(2) grants reading
    bool writable = false;           // access(2) grants writing
    bool removable = false;          // this user may remove the name from its folder
    bool onKernelFileSystem = false; // in /proc or /sys
};

PathFacts inspectPath(const QString& path);

// The nearest part of a folder's path that exists, with its facts: a folder yet to be made
// would be made there, on its file system.
struct ExistingPart
{
    QString path;
    PathFacts facts;
};

ExistingPart nearestExistingPart(const QString& folder);

// An exclusive lock on a file, held for as long as it lives. Advisory: it keeps out only those
// who lock too.
// The lock goes with the file's handle, which must outlive it.
class FileLock
{
public:
    FileLock(FileLock&& other) noexcept : m_native(std::exchange(other.m_native, Released)) {}
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    friend class NativeFile;
    static constexpr qintptr Released = -1;
    explicit FileLock(qintptr native) : m_native(native) {}

    qintptr m_native;
};

// Waits for the lock, going on after an interrupting signal.
Result<FileLock, FileError> lockFile(const FileHandle& file);

// Takes the lock only if nobody holds it: none when another open of the file holds it.
Result<std::optional<FileLock>, FileError> tryLockFile(const FileHandle& file);

} // namespace Vorquell
