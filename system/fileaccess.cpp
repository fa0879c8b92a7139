#include "system/fileaccess.h"

#include <QFile>

namespace Vorquell {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        m_descriptor = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

int FileDescriptor::release()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

QString systemErrorText(int code)
{
    return qt_error_string(code);
}

Result<QByteArray, FileError> readRegularFile(const QString& path, qint64 limit)
{
    const OpenedFile file = openRegularFile(path, {FileAccess::Read, false, -1});
    if (file.error.isError())
        return failure(file.error);
    ReadResult read = readAtMost(file.descriptor.get(), limit);
    if (read.error != 0)
        return failure(FileError{FileFault::System, read.error});
    return std::move(read.bytes);
}

} // namespace Vorquell

// Everything the system does for this module, so a port to another system fills in this part.
#ifdef Q_OS_UNIX

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Vorquell {

namespace {

// Linux names its file systems by these numbers (linux/magic.h).
constexpr decltype(statfs::f_type) ProcFileSystem = 0x9fa0;
constexpr decltype(statfs::f_type) SysFileSystem = 0x62656572;

FileError systemFault(int code)
{
    return {FileFault::System, code};
}

} // namespace

void FileDescriptor::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool FileStatus::ownedByCurrentUser() const
{
    return owner == ::geteuid();
}

StatusResult fileStatus(int descriptor)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return {{}, errno};
    return {{qint64(status.st_size), unsigned(status.st_mode & 07777), unsigned(status.st_uid)}, 0};
}

OpenedFile openRegularFile(const QString& path, const FileRules& rules)
{
    OpenedFile file;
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
    if (!descriptor.isValid()) {
        const int code = errno;
        if (code == ELOOP && !rules.followLinks)
            file.error = {FileFault::SymbolicLink, code};
        else if (code == EEXIST)
            file.error = {FileFault::Exists, code};
        else if (code == EISDIR)
            file.error = {FileFault::Directory, code};
        else if (code == ENXIO) // a FIFO without a reader, a device node without its device
            file.error = {FileFault::NotRegular, code};
        else
            file.error = systemFault(code);
        return file;
    }
    struct stat status
    {
    };
    if (::fstat(descriptor.get(), &status) != 0) {
        file.error = systemFault(errno);
        return file;
    }
    if (S_ISDIR(status.st_mode)) {
        file.error = {FileFault::Directory, EISDIR};
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.error = {FileFault::NotRegular, 0};
        return file;
    }
    file.status = {qint64(status.st_size), unsigned(status.st_mode & 07777), unsigned(status.st_uid)};
    if (rules.maxSize >= 0 && file.status.size > rules.maxSize) {
        file.error = {FileFault::TooLarge, 0};
        return file;
    }
    if (::fcntl(descriptor.get(), F_SETFL, ::fcntl(descriptor.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        file.error = systemFault(errno);
        return file;
    }
    file.descriptor = std::move(descriptor);
    return file;
}

namespace {

// Reads through `readSome(buffer, size, doneSoFar)` (read or pread) until `limit` bytes, the
// end or an error, retrying an interrupted call. The buffer grows as bytes come, so a large
// limit costs nothing for a small file.
template <typename ReadSome> ReadResult readUpTo(qint64 limit, ReadSome readSome)
{
    ReadResult result;
    qint64 total = 0;
    while (total < limit) {
        const qint64 chunk = qMin<qint64>(limit - total, 64 * 1024);
        result.bytes.resize(total + chunk);
        const ssize_t n = readSome(result.bytes.data() + total, size_t(chunk), total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errno;
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    result.bytes.truncate(total);
    return result;
}

} // namespace

ReadResult readAt(int descriptor, qint64 offset, qint64 limit)
{
    return readUpTo(limit, [&](char* buffer, size_t size, qint64 done) {
        return ::pread(descriptor, buffer, size, offset + done);
    });
}

ReadResult readAtMost(int descriptor, qint64 limit)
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

WriteResult writeAll(int descriptor, QByteArrayView bytes)
{
    WriteResult result;
    while (result.written < bytes.size()) {
        const ssize_t n =
            ::write(descriptor, bytes.data() + result.written, size_t(bytes.size() - result.written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing of a file has no room left.
            result.error = n < 0 ? errno : ENOSPC;
            break;
        }
        result.written += n;
    }
    return result;
}

int truncateFile(int descriptor, qint64 size)
{
    return ::ftruncate(descriptor, off_t(size)) == 0 ? 0 : errno;
}

int makeOwnerOnly(int descriptor)
{
    return ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
}

bool onKernelFileSystem(int descriptor)
{
    struct statfs fileSystem
    {
    };
    if (::fstatfs(descriptor, &fileSystem) != 0)
        return false;
    return fileSystem.f_type == ProcFileSystem || fileSystem.f_type == SysFileSystem;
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
    struct statfs fileSystem
    {
    };
    facts.onKernelFileSystem = ::statfs(name.constData(), &fileSystem) == 0 &&
                               (fileSystem.f_type == ProcFileSystem || fileSystem.f_type == SysFileSystem);
    return facts;
}

FileLock::FileLock(int descriptor) : m_descriptor(descriptor)
{
    while (::flock(m_descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = errno;
            return;
        }
    }
}

FileLock::~FileLock()
{
    if (locked())
        ::flock(m_descriptor, LOCK_UN);
}

} // namespace Vorquell

#else
#error "The file module has no port to this system yet: fill in the part above for it."
#endif
