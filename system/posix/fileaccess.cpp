// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <fcntl.h>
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
    return FileStatus{qint64(status.st_size), unsigned(status.st_mode & 07777), unsigned(status.st_uid),
                      qint64(status.st_nlink), status.st_uid == ::geteuid()};
}

} // namespace

void FileDescriptor::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

QString systemErrorText(int code)
{
    return qt_error_string(code);
}

int systemErrorCode(SystemError error)
{
    switch (error) {
    case SystemError::NotFound:
        return ENOENT;
    case SystemError::NotATerminal:
        return ENOTTY;
    case SystemError::AccessDenied:
        return EACCES;
    case SystemError::Busy:
        return EBUSY;
    case SystemError::Exists:
        return EEXIST;
    }
    Q_UNREACHABLE();
}

Result<FileStatus, FileError> fileStatus(int descriptor)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return failure(systemFileError(errno));
    return statusOf(status);
}

namespace {

FileError openFault(int code, bool followLinks)
{
    if (code == ELOOP && !followLinks)
        return {FileFault::SymbolicLink, code};
    if (code == EEXIST)
        return {FileFault::Exists, code};
    if (code == ENOENT)
        return {FileFault::Missing, code};
    if (code == EISDIR)
        return {FileFault::Directory, code};
    if (code == ENXIO) // a FIFO without a reader, a device node without its device
        return {FileFault::NotRegular, code};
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
    FileDescriptor descriptor(::open(QFile::encodeName(path).constData(), flags, 0644));
    if (!descriptor.isValid())
        return failure(openFault(errno, rules.followLinks));
    struct stat status
    {
    };
    if (::fstat(descriptor.get(), &status) != 0)
        return failure(systemFileError(errno));
    if (S_ISDIR(status.st_mode))
        return failure(FileError{FileFault::Directory, EISDIR});
    if (!S_ISREG(status.st_mode))
        return failure(FileError{FileFault::NotRegular, 0});
    if (!rules.kernelFiles && onKernelFileSystem(descriptor.get()))
        return failure(FileError{FileFault::KernelFile, 0});
    const FileStatus facts = statusOf(status);
    if (rules.maxSize >= 0 && facts.size > rules.maxSize)
        return failure(FileError{FileFault::TooLarge, 0});
    if (::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return failure(systemFileError(errno));
    return OpenedFile{std::move(descriptor), facts};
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

Result<QByteArray, FileError> readAt(int descriptor, qint64 offset, qint64 limit)
{
    return readUpTo(limit, [&](char* buffer, size_t size, qint64 done) {
        return ::pread(descriptor, buffer, size, offset + done);
    });
}

Result<QByteArray, FileError> readAtMost(int descriptor, qint64 limit)
{
    return readUpTo(limit,
                    [&](char* buffer, size_t size, qint64) { return ::read(descriptor, buffer, size); });
}

void makeNonBlocking(int descriptor)
{
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

WaitingBytes readWaiting(int descriptor, qint64 limit)
{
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

Result<void, ShortWrite> writeAll(int descriptor, QByteArrayView bytes)
{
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

Result<void, FileError> truncateFile(int descriptor, qint64 size)
{
    if (::ftruncate(descriptor, off_t(size)) != 0)
        return failure(systemFileError(errno));
    return {};
}

Result<void, FileError> syncData(int descriptor)
{
    if (::fdatasync(descriptor) != 0)
        return failure(systemFileError(errno));
    return {};
}

Result<void, FileError> syncFolder(const QString& folder)
{
    const FileDescriptor descriptor(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isValid())
        return failure(systemFileError(errno));
    if (::fsync(descriptor.get()) != 0)
        return failure(systemFileError(errno));
    return {};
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
        return failure(errno == EEXIST ? FileError{FileFault::Exists, EEXIST} : systemFileError(errno));
    return {};
}

Result<void, FileError> makeOwnerOnly(int descriptor)
{
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0)
        return failure(systemFileError(errno));
    return {};
}

bool onKernelFileSystem(int descriptor)
{
    struct statfs fileSystem
    {
    };
    if (::fstatfs(descriptor, &fileSystem) != 0)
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
    facts.onKernelFileSystem = ::statfs(name.constData(), &fileSystem) == 0 &&
                               isKernelFileSystem(fileSystem.f_type);
    return facts;
}

Result<FileLock, FileError> lockFile(int descriptor)
{
    while (::flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR)
            return failure(systemFileError(errno));
    }
    return FileLock(descriptor);
}

Result<std::optional<FileLock>, FileError> tryLockFile(int descriptor)
{
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return std::optional<FileLock>();
        if (errno != EINTR)
            return failure(systemFileError(errno));
    }
    return std::optional<FileLock>(FileLock(descriptor));
}

FileLock::~FileLock()
{
    if (m_descriptor >= 0)
        ::flock(m_descriptor, LOCK_UN);
}

} // namespace Vorquell
