// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"

#include "system/windows/winhandles.h"

#include <QDir>
#include <QFileInfo>
#include <aclapi.h>
#include <io.h>
#include <sddl.h>

namespace Vorquell {

namespace {

HANDLE handleOf(const FileHandle& file)
{
    return NativeFile::handle(file);
}

FileError systemFileError(DWORD code)
{
    return {FileFault::System, systemErrorOf(code)};
}

FileError lastFileError()
{
    return systemFileError(::GetLastError());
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

// An account as Windows names it to a person ("PC\\name"); its SID where it has no name.
QString accountName(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return domainSize
                   ? QString::fromWCharArray(domain) + QLatin1Char('\\') + QString::fromWCharArray(name)
                   : QString::fromWCharArray(name);
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return QString();
    const QString sidText = QString::fromWCharArray(text);
    ::LocalFree(text);
    return sidText;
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
        status.ownedByCurrentUser = false;
        status.openToOthers = true;
        status.othersAccess = QStringLiteral("access list (unreadable)");
        return;
    }
    const CurrentUser user;
    status.ownedByCurrentUser = user.isValid() && owner && ::EqualSid(owner, user.sid());
    if (owner)
        status.owner = accountName(owner);
    QStringList others;
    if (!dacl) // no list at all lets everyone in
        others << QStringLiteral("everyone");
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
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
        if (!trusted && !others.contains(accountName(sid)))
            others << accountName(sid);
    }
    status.openToOthers = !others.isEmpty();
    status.othersAccess =
        QStringLiteral("access list (%1)")
            .arg(others.isEmpty() ? QStringLiteral("no one else") : others.join(QStringLiteral(", ")));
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
        return {FileFault::Exists, systemErrorOf(code)};
    case ERROR_ACCESS_DENIED:
        // Windows refuses to open a folder as a file with this error.
        if (QFileInfo(path).isDir())
            return {FileFault::Directory, systemErrorOf(code)};
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {FileFault::Missing, systemErrorOf(code)};
    default:
        break;
    }
    return systemFileError(code);
}

std::wstring nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

void FileHandle::close()
{
    if (m_native != Closed)
        ::CloseHandle(NativeFile::handle(*this));
    m_native = Closed;
}

SystemError systemErrorOf(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message =
        length ? QString::fromWCharArray(text, int(length)).trimmed() : QStringLiteral("error %1").arg(code);
    ::LocalFree(text);
    return SystemError(message);
}

SystemError commonSystemError(CommonError error)
{
    // In the order of CommonError.
    static constexpr DWORD Codes[] = {ERROR_FILE_NOT_FOUND, ERROR_INVALID_FUNCTION, ERROR_ACCESS_DENIED,
                                      ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS};
    return systemErrorOf(Codes[int(error)]);
}

Result<FileStatus, FileError> fileStatus(const FileHandle& file)
{
    return statusOf(handleOf(file));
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
    FileHandle file = NativeFile::adopt(handle);
    // A device (COM1, NUL), a pipe or a console is no file.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return failure(FileError{FileFault::NotRegular, {}});
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
        return failure(lastFileError());
    if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return failure(FileError{FileFault::SymbolicLink, {}});
    if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return failure(FileError{FileFault::Directory, {}});
    Result<FileStatus, FileError> status = statusOf(handle);
    if (!status.ok())
        return failure(status.fault());
    if (rules.maxSize >= 0 && status->size > rules.maxSize)
        return failure(FileError{FileFault::TooLarge, {}});
    return OpenedFile{std::move(file), status.value()};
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
            return failure(systemFileError(code));
        }
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

} // namespace

Result<QByteArray, FileError> readAt(const FileHandle& file, qint64 offset, qint64 limit)
{
    // A positioned read moves the handle's position on Windows; put it back.
    const HANDLE handle = handleOf(file);
    LARGE_INTEGER here{};
    const LARGE_INTEGER zero{};
    ::SetFilePointerEx(handle, zero, &here, FILE_CURRENT);
    Result<QByteArray, FileError> read = readUpTo(handle, offset, limit);
    ::SetFilePointerEx(handle, here, nullptr, FILE_BEGIN);
    return read;
}

Result<QByteArray, FileError> readAtMost(const FileHandle& file, qint64 limit)
{
    return readUpTo(handleOf(file), -1, limit);
}

void makeNonBlocking(const FileHandle&)
{
    // readWaiting asks how much waits before it reads, so no read ever waits.
}

WaitingBytes readWaiting(const FileHandle& file, qint64 limit)
{
    WaitingBytes result;
    const HANDLE handle = handleOf(file);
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

Result<void, ShortWrite> writeAll(const FileHandle& file, QByteArrayView bytes)
{
    const HANDLE handle = handleOf(file);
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

Result<void, FileError> truncateFile(const FileHandle& file, qint64 size)
{
    const HANDLE handle = handleOf(file);
    LARGE_INTEGER at{};
    at.QuadPart = size;
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        return failure(lastFileError());
    return {};
}

Result<void, FileError> syncData(const FileHandle& file)
{
    if (!::FlushFileBuffers(handleOf(file)))
        return failure(lastFileError());
    return {};
}

qint64 FileNameLimit::lengthOf(const QString& name) const
{
    return inBytes ? name.toUtf8().size() : name.size();
}

std::optional<FileNameLimit> fileNameLimit(const QString& folder)
{
    DWORD longest = 0;
    const std::wstring root = nativeName(QDir(folder).absolutePath().left(3));
    if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0))
        return std::nullopt;
    return FileNameLimit{static_cast<qint64>(longest), false};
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
            return failure(FileError{FileFault::Missing, systemErrorOf(code)});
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
            return failure(FileError{FileFault::Exists, systemErrorOf(error)});
        return failure(openFault(error, from));
    }
    return {};
}

Result<void, FileError> makeOwnerOnly(const FileHandle& file)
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
    const DWORD set = ::SetSecurityInfo(handleOf(file), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, dacl, nullptr);
    ::LocalFree(security);
    if (set != ERROR_SUCCESS)
        return failure(systemFileError(set));
    return {};
}

Result<void, FileError> makeOwnerOnly(QFileDevice& file)
{
    // Qt gives the C run-time's descriptor of its handle.
    FileHandle open = NativeFile::adopt(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle())));
    const Result<void, FileError> narrowed = makeOwnerOnly(open);
    NativeFile::release(open); // Qt's to close
    return narrowed;
}

bool systemGuardsFilesByAccessLists()
{
    return true;
}

bool onKernelFileSystem(const FileHandle&)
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

Result<FileLock, FileError> lockFile(const FileHandle& file)
{
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    if (!::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
        return failure(lastFileError());
    return NativeFile::lockOf(handleOf(file));
}

Result<std::optional<FileLock>, FileError> tryLockFile(const FileHandle& file)
{
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    if (!::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        if (::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING)
            return std::optional<FileLock>();
        return failure(lastFileError());
    }
    return std::optional<FileLock>(NativeFile::lockOf(handleOf(file)));
}

FileLock::~FileLock()
{
    if (m_native == Released)
        return;
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    ::UnlockFileEx(NativeFile::handle(*this), 0, 1, 0, &at);
}

} // namespace Vorquell
