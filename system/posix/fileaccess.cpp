// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"

#include "system/posix/native.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Vorquell {

namespace {

// The kernel's own file systems, by the numbers Linux names them with (linux/magic.h): /proc,
// /sys, and those mounted below /sys (debugfs, tracefs, securityfs, cgroup and cgroup2, configfs,
// efivarfs, pstore, bpf).
bool isKernelFileSystem(decltype(statfs::f_type) type)
{
    static constexpr decltype(statfs::f_type) Kernel[] = {
        0x9fa0,     0x62656572, 0x64626720, 0x74726163, 0x73636673, 0x27e0eb,
        0x63677270, 0x62656570, 0xde5e81e4, 0x6165676c, 0xcafe4a11,
    };
    return std::find(std::begin(Kernel), std::end(Kernel), type) != std::end(Kernel);
}

FileStatus statusOf(const struct stat& status)
{
    FileStatus facts;
    facts.size = qint64(status.st_size);
    facts.names = qint64(status.st_nlink);
    facts.ownedByCurrentUser = status.st_uid == ::geteuid();
    // Group or others may read or change it.
    facts.openToOthers = (status.st_mode & 077) != 0;
    facts.owner = QString::number(status.st_uid);
    facts.othersAccess = QStringLiteral("mode 0") + QString::number(status.st_mode & 07777, 8);
    return facts;
}

FileError systemFileError(int errorNumber)
{
    return {FileFault::System, systemErrorOf(errorNumber)};
}

} // namespace

void FileHandle::close()
{
    if (m_native != Closed)
        ::close(int(m_native));
    m_native = Closed;
}

SystemError systemErrorOf(int errorNumber)
{
    return SystemError(qt_error_string(errorNumber));
}

SystemError commonSystemError(CommonError error)
{
    // In the order of CommonError.
    static constexpr int Codes[] = {ENOENT, ENOTTY, EACCES, EBUSY, EEXIST};
    return systemErrorOf(Codes[int(error)]);
}

Result<FileStatus, FileError> fileStatus(const FileHandle& file)
{
    struct stat status
    {
    };
    if (::fstat(NativeFile::descriptor(file), &status) != 0)
        return failure(systemFileError(errno));
    return statusOf(status);
}

namespace {

FileError openFault(int code, bool followLinks)
{
    if (code == ELOOP && !followLinks)
        return {FileFault::SymbolicLink, systemErrorOf(code)};
    if (code == EEXIST)
        return {FileFault::Exists, systemErrorOf(code)};
    if (code == ENOENT)
        return {FileFault::Missing, systemErrorOf(code)};
    if (code == EISDIR)
        return {FileFault::Directory, systemErrorOf(code)};
    if (code == ENXIO) // a FIFO without a reader, a device node without its device
        return {FileFault::NotRegular, systemErrorOf(code)};
    return systemFileError(code);
}

} // namespace

Result<OpenedFile, FileError> openRegularFile(const QString& path, const FileRules& rules)
{
    int flags = O_NONBLOCK | O_CLOEXEC;
    switch (rules.access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Append:
        flags |= O_WRONLY | O_APPEND | O_CREAT;
        break;
    case FileAccess::ReadAppend:
        flags |= O_RDWR | O_APPEND | O_CREAT;
        break;
    case FileAccess::CreateExclusive:
        flags |= O_WRONLY | O_APPEND | O_CREAT | O_EXCL;
        break;
    }
    if (!rules.followLinks)
        flags |= O_NOFOLLOW;
    FileHandle file = NativeFile::adopt(::open(QFile::encodeName(path).constData(), flags, 0644));
    if (!file.isValid())
        return failure(openFault(errno, rules.followLinks));
    const int descriptor = NativeFile::descriptor(file);
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return failure(systemFileError(errno));
    if (S_ISDIR(status.st_mode))
        return failure(FileError{FileFault::Directory, systemErrorOf(EISDIR)});
    if (!S_ISREG(status.st_mode))
        return failure(FileError{FileFault::NotRegular, {}});
    if (!rules.kernelFiles && onKernelFileSystem(file))
        return failure(FileError{FileFault::KernelFile, {}});
    const FileStatus facts = statusOf(status);
    if (rules.maxSize >= 0 && facts.size > rules.maxSize)
        return failure(FileError{FileFault::TooLarge, {}});
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return failure(systemFileError(errno));
    return OpenedFile{std::move(file), facts};
}

namespace {

// Reads through `readSome(buffer, size, doneSoFar)` (read or pread) until `limit` bytes, the
// end or an error, retrying an interrupted call. The buffer grows as bytes come, so a large
// limit costs nothing for a small file.
template <typename ReadSome> Result<QByteArray, FileError> readUpTo(qint64 limit, ReadSome readSome)
{
    QByteArray bytes;
    qint64 total = 0;
    while (total < limit) {
        const qint64 chunk = qMin<qint64>(limit - total, 64 * 1024);
        bytes.resize(total + chunk);
        const ssize_t n = readSome(bytes.data() + total, size_t(chunk), total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(systemFileError(errno));
        if (n == 0)
            break;
        total += n;
    }
    bytes.truncate(total);
    return bytes;
}

} // namespace

Result<QByteArray, FileError> readAt(const FileHandle& file, qint64 offset, qint64 limit)
{
    const int descriptor = NativeFile::descriptor(file);
    return readUpTo(limit, [&](char* buffer, size_t size, qint64 done) {
        return ::pread(descriptor, buffer, size, offset + done);
    });
}

Result<QByteArray, FileError> readAtMost(const FileHandle& file, qint64 limit)
{
    const int descriptor = NativeFile::descriptor(file);
    return readUpTo(limit,
                    [&](char* buffer, size_t size, qint64) { return ::read(descriptor, buffer, size); });
}

void makeNonBlocking(const FileHandle& file)
{
    const int descriptor = NativeFile::descriptor(file);
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

WaitingBytes readWaiting(const FileHandle& file, qint64 limit)
{
    const int descriptor = NativeFile::descriptor(file);
    WaitingBytes result;
    result.bytes.resize(limit);
    const ssize_t n = ::read(descriptor, result.bytes.data(), size_t(limit));
    if (n > 0) {
        result.bytes.truncate(n);
        return result;
    }
    result.bytes.clear();
    result.ended = !(n < 0 && (errno == EAGAIN || errno == EINTR));
    return result;
}

Result<void, ShortWrite> writeAll(const FileHandle& file, QByteArrayView bytes)
{
    const int descriptor = NativeFile::descriptor(file);
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing of a file has no room left.
        if (n <= 0)
            return failure(ShortWrite{written, systemFileError(n < 0 ? errno : ENOSPC)});
        written += n;
    }
    return {};
}

Result<void, FileError> truncateFile(const FileHandle& file, qint64 size)
{
    if (::ftruncate(NativeFile::descriptor(file), off_t(size)) != 0)
        return failure(systemFileError(errno));
    return {};
}

Result<void, FileError> syncData(const FileHandle& file)
{
    if (::fdatasync(NativeFile::descriptor(file)) != 0)
        return failure(systemFileError(errno));
    return {};
}

Result<void, FileError> syncFolder(const QString& folder)
{
    const FileHandle handle =
        NativeFile::adopt(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.isValid())
        return failure(systemFileError(errno));
    if (::fsync(NativeFile::descriptor(handle)) != 0)
        return failure(systemFileError(errno));
    return {};
}

qint64 FileNameLimit::lengthOf(const QString& name) const
{
    return inBytes ? QFile::encodeName(name).size() : name.size();
}

std::optional<FileNameLimit> fileNameLimit(const QString& folder)
{
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (longest <= 0)
        return std::nullopt;
    return FileNameLimit{longest, true};
}

Result<void, FileError> removeFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return failure(openFault(errno, false));
    return {};
}

Result<void, FileError> renameFile(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) != 0)
        return failure(errno == EEXIST ? FileError{FileFault::Exists, systemErrorOf(EEXIST)}
                                       : systemFileError(errno));
    return {};
}

Result<void, FileError> makeOwnerOnly(const FileHandle& file)
{
    if (::fchmod(NativeFile::descriptor(file), S_IRUSR | S_IWUSR) != 0)
        return failure(systemFileError(errno));
    return {};
}

Result<void, FileError> makeOwnerOnly(QFileDevice& file)
{
    FileHandle open = NativeFile::adopt(file.handle());
    const Result<void, FileError> narrowed = makeOwnerOnly(open);
    NativeFile::release(open); // Qt's to close
    return narrowed;
}

bool systemGuardsFilesByAccessLists()
{
    return false;
}

bool onKernelFileSystem(const FileHandle& file)
{
    struct statfs fileSystem
    {
    };
    if (::fstatfs(NativeFile::descriptor(file), &fileSystem) != 0)
        return false;
    return isKernelFileSystem(fileSystem.f_type);
}

PathFacts inspectPath(const QString& path)
{
    PathFacts facts;
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::lstat(name.constData(), &status) != 0) {
        facts.kind = errno == ENOTDIR ? PathKind::PartNotFolder : PathKind::Missing;
        return facts;
    }
    if (S_ISDIR(status.st_mode))
        facts.kind = PathKind::Folder;
    else if (S_ISREG(status.st_mode))
        facts.kind = PathKind::File;
    else if (S_ISLNK(status.st_mode))
        facts.kind = PathKind::SymbolicLink;
    else
        facts.kind = PathKind::Other;
    facts.readable = ::access(name.constData(), R_OK) == 0;
    facts.writable = ::access(name.constData(), W_OK) == 0;
    // In a sticky folder such as /run/lock only the name's owner, the folder's and root may.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat folderStatus
    {
    };
    if (::stat(folder.constData(), &folderStatus) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0) {
        const uid_t self = ::geteuid();
        facts.removable = (folderStatus.st_mode & S_ISVTX) == 0 || self == 0 || status.st_uid == self ||
                          folderStatus.st_uid == self;
    }
    struct statfs fileSystem
    {
    };
    facts.onKernelFileSystem =
        ::statfs(name.constData(), &fileSystem) == 0 && isKernelFileSystem(fileSystem.f_type);
    return facts;
}

Result<FileLock, FileError> lockFile(const FileHandle& file)
{
    const int descriptor = NativeFile::descriptor(file);
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR)
            return failure(systemFileError(errno));
    }
    return NativeFile::lockOf(descriptor);
}

Result<std::optional<FileLock>, FileError> tryLockFile(const FileHandle& file)
{
    const int descriptor = NativeFile::descriptor(file);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return std::optional<FileLock>();
        if (errno != EINTR)
            return failure(systemFileError(errno));
    }
    return std::optional<FileLock>(NativeFile::lockOf(descriptor));
}

FileLock::~FileLock()
{
    if (m_native != Released)
        ::flock(int(m_native), LOCK_UN);
}

} // namespace Vorquell
