// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/profilefile.h"

#include "system/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Vorquell {

namespace {

// Does the file work for profiles: reads a small file, judges the owner and mode of one that holds
// secrets, replaces a file as a whole, and explains what is wrong with a path. Failures in the
// first three become a ProfileError with the path, holding either a FileError or the saver's own
// text. The secrets check works on the status returned with the bytes and does not look the path
// up again. The path diagnosis stands apart: it changes nothing and describes only the moment of
// the call.
Failure<ProfileError> fileFault(const QString& path, const FileError& error)
{
    ProfileError fault;
    fault.kind = ProfileFaultKind::File;
    fault.file = path;
    fault.fileError = error;
    return failure(fault);
}

} // namespace

Result<SmallFile, ProfileError> readSmallFile(const QString& path, qint64 maxSize)
{
    const Result<OpenedFile, FileError> opened = openRegularFile(path, {FileAccess::Read, true, maxSize});
    if (!opened.ok())
        return fileFault(path, opened.fault());
    // The size may change under us: read no more than the limit allows, and judge what came.
    Result<QByteArray, FileError> read = readAtMost(opened->handle, maxSize + 1);
    if (!read.ok())
        return fileFault(path, read.fault());
    if (read->size() > maxSize)
        return fileFault(path, {FileFault::TooLarge, {}});
    return SmallFile{std::move(read).value(), opened->status};
}

Result<void, ProfileError> checkSecretsFile(const QString& path, const FileStatus& status)
{
    ProfileError fault;
    fault.file = path;
    fault.owner = status.owner;
    fault.othersAccess = status.othersAccess;
    if (!status.ownedByCurrentUser) {
        fault.kind = ProfileFaultKind::SecretsNotOwned;
        return failure(fault);
    }
    if (status.openToOthers) {
        fault.kind = ProfileFaultKind::SecretsOpenToOthers;
        return failure(fault);
    }
    return {};
}

Result<void, ProfileError> writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    // QSaveFile would write through a link to its target, secrets and all: a link is refused, as
    // the log and the record refuse one.
    if (const Result<OpenedFile, FileError> existing = openRegularFile(path, {FileAccess::Read, false});
        !existing.ok() && existing.fault().fault == FileFault::SymbolicLink)
        return fileFault(path, existing.fault());
    QSaveFile file(path);
    const auto notSaved = [&] {
        ProfileError fault;
        fault.kind = ProfileFaultKind::NotSaved;
        fault.file = path;
        fault.saveError = file.errorString();
        return failure(fault);
    };
    if (!file.open(QIODevice::WriteOnly))
        return notSaved();
    // Narrowed before the first byte, so the secrets are never readable by others on disk.
    if (ownerOnly) {
        if (const Result<void, FileError> narrowed = makeOwnerOnly(file); !narrowed.ok())
            return fileFault(path, narrowed.fault());
    }
    if (file.write(bytes) != bytes.size() || !file.commit())
        return notSaved();
    return {};
}

ProfilePathProblem diagnoseProfilePath(const QString& path, bool saving)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    // The nearest part of the folder that exists says whether the folder is missing or blocked.
    const auto [existing, facts] = nearestExistingPart(folder);
    const bool isFolder = facts.kind == PathKind::Folder ||
                          (facts.kind == PathKind::SymbolicLink && QFileInfo(existing).isDir());
    if (!isFolder)
        return {ProfilePathFault::FolderIsAFile, QDir::toNativeSeparators(existing)};
    if (existing != folder)
        return {ProfilePathFault::FolderMissing, QDir::toNativeSeparators(folder)};
    if (facts.onKernelFileSystem)
        return {ProfilePathFault::SystemFolder, QDir::toNativeSeparators(folder)};
    if (saving && !facts.writable)
        return {ProfilePathFault::FolderReadOnly, QDir::toNativeSeparators(folder)};

    const PathFacts own = inspectPath(file);
    switch (own.kind) {
    case PathKind::Folder:
        return {ProfilePathFault::IsAFolder, {}};
    case PathKind::SymbolicLink:
        if (saving)
            return {ProfilePathFault::SymbolicLink, {}};
        break;
    case PathKind::Missing:
        if (!saving)
            return {ProfilePathFault::FileMissing, {}};
        return {};
    case PathKind::Other:
        return {ProfilePathFault::NotARegularFile, {}};
    case PathKind::File:
    case PathKind::PartNotFolder:
        break;
    }
    if (!saving && !QFileInfo::exists(file))
        return {ProfilePathFault::FileMissing, {}};
    if (!saving && !own.readable)
        return {ProfilePathFault::Unreadable, {}};
    return {};
}

} // namespace Vorquell
