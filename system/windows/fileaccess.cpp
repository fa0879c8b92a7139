// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"

#include "system/windows/winhandles.h"

#include <QDir>
#include <QFileInfo>
#include <aclapi.h>
#include <io.h>
#include <sddl.h>

// Descriptors are the C run-time's, each owning one Win32 handle: the layers above keep one
// kind of number on both systems, and every call here goes to the handle beneath it.
namespace Vorquell {

namespace {

HANDLE handleOf(int descriptor)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

FileError lastFileError()
{
    return systemFileError(int(::GetLastError()));
}

// Locks cover one byte far beyond any data: Windows locks keep every other handle from the
// bytes they cover, and the record's readers must still read it while a writer holds the lock.
constexpr DWORD LockOffsetHigh = 0x7fffffff;

// Whether an access-control entry gives this SID anything beyond nothing, for a person's files:
// read, write, or change the rules.
bool grantsSomething(const ACCESS_ALLOWED_ACE* ace)
{
    return (ace->Mask & (FILE_GENERIC_READ | FILE_GENERIC_WRITE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL |
                         GENERIC_READ | GENERIC_WRITE)) != 0;
}

// The owner and whether anyone but the owner, SYSTEM and Administrators may read or change it.
void readAccessRules(HANDLE handle, FileStatus& status)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        // Nothing known is nothing proven: a secrets file must show it is closed.
        status.ownedByYou = false;
        status.mode = 0666;
        return;
    }
    const CurrentUser user;
    status.ownedByYou = user.isValid() && owner && ::EqualSid(owner, user.sid());
    bool open = dacl == nullptr; // no list at all lets everyone in
    for (DWORD i = 0; dacl && i < dacl->AceCount && !open; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (!grantsSomething(allowed))
            continue;
        const bool trusted =
            (owner && ::EqualSid(sid, owner)) || (user.isValid() && ::EqualSid(sid, user.sid())) ||
            ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
        open = !trusted;
    }
    status.mode = open ? 0666 : 0600;
    ::LocalFree(descriptor);
}

Result<FileStatus, FileError> statusOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return failure(lastFileError());
    FILE_STANDARD_INFO standard{};
    FileStatus status;
    status.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.names = info.nNumberOfLinks;
    // A removed file that is still open keeps its name until the last handle closes.
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending)
        status.names = 0;
    readAccessRules(handle, status);
    return status;
}

FileError openFault(DWORD code, const QString& path)
{
    switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return {FileFault::Exists, int(code)};
    case ERROR_ACCESS_DENIED:
        // Windows refuses to open a folder as a file with this error.
        if (QFileInfo(path).isDir())
            return {FileFault::Directory, int(code)};
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {FileFault::Missing, int(code)};
    default:
        break;
    }
    return systemFileError(int(code));
}

std::wstring nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

void FileDescriptor::close()
{
    if (m_descriptor >= 0)
        ::_close(m_descriptor);
    m_descriptor = -1;
}

QString systemErrorText(int code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message =
        length ? QString::fromWCharArray(text, int(length)).trimmed() : QStringLiteral("error %1").arg(code);
    ::LocalFree(text);
    return message;
}

int systemErrorCode(SystemError error)
{
    switch (error) {
    case SystemError::NotFound:
        return ERROR_FILE_NOT_FOUND;
    case SystemError::NotATerminal:
        return ERROR_INVALID_FUNCTION;
    case SystemError::AccessDenied:
        return ERROR_ACCESS_DENIED;
    case SystemError::Busy:
        return ERROR_SHARING_VIOLATION;
    case SystemError::Exists:
        return ERROR_FILE_EXISTS;
    }
    Q_UNREACHABLE();
}

Result<FileStatus, FileError> fileStatus(int descriptor)
{
    return statusOf(handleOf(descriptor));
}

Result<OpenedFile, FileError> openRegularFile(const QString& path, const FileRules& rules)
{
    // Every write lands at the end (writeAll moves there first), as O_APPEND makes it elsewhere;
    // others may read, write, rename and remove the file while it is open, as on POSIX systems.
    DWORD access = GENERIC_READ | READ_CONTROL;
    DWORD disposition = OPEN_EXISTING;
    switch (rules.access) {
    case FileAccess::Read:
        break;
    case FileAccess::Append:
    case FileAccess::ReadAppend:
        access |= GENERIC_WRITE | WRITE_DAC;
        disposition = OPEN_ALWAYS;
        break;
    case FileAccess::CreateExclusive:
        access |= GENERIC_WRITE | WRITE_DAC;
        disposition = CREATE_NEW;
        break;
    }
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (!rules.followLinks)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE handle = ::CreateFileW(nativeName(path).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return failure(openFault(::GetLastError(), path));
    const int number = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (number < 0) {
        ::CloseHandle(handle);
        return failure(systemFileError(ERROR_TOO_MANY_OPEN_FILES));
    }
    FileDescriptor descriptor(number);
    // A device (COM1, NUL), a pipe or a console is no file.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return failure(FileError{FileFault::NotRegular, 0});
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
        return failure(lastFileError());
    if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return failure(FileError{FileFault::SymbolicLink, 0});
    if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failure(FileError{FileFault::Directory, 0});
    Result<FileStatus, FileError> status = statusOf(handle);
    if (!status.ok())
        return failure(status.fault());
    if (rules.maxSize >= 0 && status->size > rules.maxSize)
        return failure(FileError{FileFault::TooLarge, 0});
    return OpenedFile{std::move(descriptor), status.value()};
}

namespace {

// Reads until `limit` bytes, the end or an error; `offset` is where to start, or negative for
// the handle's own position.
Result<QByteArray, FileError> readUpTo(HANDLE handle, qint64 offset, qint64 limit)
{
    QByteArray bytes;
    qint64 total = 0;
    while (total < limit) {
        const qint64 chunk = qMin<qint64>(limit - total, 64 * 1024);
        bytes.resize(total + chunk);
        DWORD got = 0;
        OVERLAPPED at{};
        if (offset >= 0) {
            at.Offset = DWORD(quint64(offset + total) & 0xffffffffu);
            at.OffsetHigh = DWORD(quint64(offset + total) >> 32);
        }
        if (!::ReadFile(handle, bytes.data() + total, DWORD(chunk), &got, offset >= 0 ? &at : nullptr)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE)
                break;
            return failure(systemFileError(int(code)));
        }
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

} // namespace

Result<QByteArray, FileError> readAt(int descriptor, qint64 offset, qint64 limit)
{
    // A positioned read moves the handle's position on Windows; put it back.
    const HANDLE handle = handleOf(descriptor);
    LARGE_INTEGER here{};
    const LARGE_INTEGER zero{};
    ::SetFilePointerEx(handle, zero, &here, FILE_CURRENT);
    Result<QByteArray, FileError> read = readUpTo(handle, offset, limit);
    ::SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    return read;
}

Result<QByteArray, FileError> readAtMost(int descriptor, qint64 limit)
{
    return readUpTo(handleOf(descriptor), -1, limit);
}

void makeNonBlocking(int)
{
    // readWaiting asks how much waits before it reads, so no read ever waits.
}

WaitingBytes readWaiting(int descriptor, qint64 limit)
{
    WaitingBytes result;
    const HANDLE handle = handleOf(descriptor);
    DWORD waiting = 0;
    if (::GetFileType(handle) == FILE_TYPE_PIPE) {
        if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr)) {
            result.ended = true;
            return result;
        }
        if (waiting == 0)
            return result;
    }
    result.bytes.resize(waiting ? qMin<qint64>(limit, waiting) : limit);
    DWORD got = 0;
    if (!::ReadFile(handle, result.bytes.data(), DWORD(result.bytes.size()), &got, nullptr) || got == 0) {
        result.bytes.clear();
        result.ended = true;
        return result;
    }
    result.bytes.truncate(int(got));
    return result;
}

Result<void, ShortWrite> writeAll(int descriptor, QByteArrayView bytes)
{
    const HANDLE handle = handleOf(descriptor);
    const LARGE_INTEGER zero{};
    if (::GetFileType(handle) == FILE_TYPE_DISK && !::SetFilePointerEx(handle, zero, nullptr, FILE_END))
        return failure(ShortWrite{0, lastFileError()});
    qint64 written = 0;
    while (written < bytes.size()) {
        DWORD put = 0;
        const DWORD chunk = DWORD(qMin<qint64>(bytes.size() - written, 1 << 30));
        if (!::WriteFile(handle, bytes.data() + written, chunk, &put, nullptr))
            return failure(ShortWrite{written, lastFileError()});
        if (put == 0)
            return failure(ShortWrite{written, systemFileError(ERROR_DISK_FULL)});
        written += put;
    }
    return {};
}

Result<void, FileError> truncateFile(int descriptor, qint64 size)
{
    const HANDLE handle = handleOf(descriptor);
    LARGE_INTEGER at{};
    at.QuadPart = size;
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        return failure(lastFileError());
    return {};
}

Result<void, FileError> syncData(int descriptor)
{
    if (!::FlushFileBuffers(handleOf(descriptor)))
        return failure(lastFileError());
    return {};
}

Result<void, FileError> syncFolder(const QString& folder)
{
    // NTFS keeps its folders in its own journal: a name made or removed is as durable as the
    // journal's next flush, which flushing the folder's handle asks for where the system allows.
    const HANDLE handle = ::CreateFileW(nativeName(folder).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return failure(FileError{FileFault::Missing, int(code)});
        return {};
    }
    ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
    return {};
}

Result<void, FileError> removeFile(const QString& path)
{
    // DeleteFileW removes a symbolic link itself, never its target.
    if (!::DeleteFileW(nativeName(path).c_str()))
        return failure(openFault(::GetLastError(), path));
    return {};
}

Result<void, FileError> renameFile(const QString& from, const QString& to)
{
    // Without MOVEFILE_REPLACE_EXISTING a name that is taken is refused, never replaced.
    if (!::MoveFileExW(nativeName(from).c_str(), nativeName(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return failure(FileError{FileFault::Exists, int(error)});
        return failure(openFault(error, from));
    }
    return {};
}

Result<void, FileError> makeOwnerOnly(int descriptor)
{
    const CurrentUser user;
    if (!user.isValid())
        return failure(lastFileError());
    // The owner, SYSTEM and Administrators, and no rule inherited from the folder.
    const QString rules = QStringLiteral("D:P(A;;FA;;;%1)(A;;FA;;;SY)(A;;FA;;;BA)").arg(user.sidText());
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.toStdWString().c_str(), SDDL_REVISION_1,
                                                                &security, nullptr))
        return failure(lastFileError());
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted);
    const DWORD set = ::SetSecurityInfo(handleOf(descriptor), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, dacl, nullptr);
    ::LocalFree(security);
    if (set != ERROR_SUCCESS)
        return failure(systemFileError(int(set)));
    return {};
}

bool onKernelFileSystem(int)
{
    return false;
}

PathFacts inspectPath(const QString& path)
{
    PathFacts facts;
    const DWORD attributes = ::GetFileAttributesW(nativeName(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Windows says "path not found" for a missing folder and for a file standing in for one.
        for (QFileInfo part(QFileInfo(path).absolutePath()); !part.isRoot();
             part = QFileInfo(part.absolutePath())) {
            if (part.exists()) {
                if (!part.isDir())
                    facts.kind = PathKind::PartNotFolder;
                break;
            }
        }
        return facts;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        facts.kind = PathKind::SymbolicLink;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        facts.kind = PathKind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        facts.kind = PathKind::Other;
    else
        facts.kind = PathKind::File;
    facts.readable = true;
    facts.writable = !(attributes & FILE_ATTRIBUTE_READONLY);
    // The folder's rules decide in the end; a read-only name is one Windows refuses to remove.
    facts.removable = facts.writable;
    return facts;
}

Result<FileLock, FileError> lockFile(int descriptor)
{
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    if (!::LockFileEx(handleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
        return failure(lastFileError());
    return FileLock(descriptor);
}

Result<std::optional<FileLock>, FileError> tryLockFile(int descriptor)
{
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    if (!::LockFileEx(handleOf(descriptor), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &at)) {
        if (::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING)
            return std::optional<FileLock>();
        return failure(lastFileError());
    }
    return std::optional<FileLock>(FileLock(descriptor));
}

FileLock::~FileLock()
{
    if (m_descriptor < 0)
        return;
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    ::UnlockFileEx(handleOf(m_descriptor), 0, 1, 0, &at);
}

} // namespace Vorquell
