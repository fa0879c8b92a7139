#include "mastercard/profilefile.h"

#include "system/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace Vorquell {

namespace {

// The path as a shell reads it back, for the command in a hint.
QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_./+-]+\\z"));
    if (plain.match(path).hasMatch())
        return path;
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

} // namespace

SmallFile readSmallFile(const QString& path, qint64 maxSize)
{
    SmallFile file;
    auto fail = [&](const QString& reason) {
        file.error = path + QStringLiteral(": ") + reason;
        return file;
    };
    const QString tooLarge = QStringLiteral("larger than %1 KB, too large for a profile").arg(maxSize / 1024);
    const OpenedFile opened = openRegularFile(path, {FileAccess::Read, true, maxSize});
    switch (opened.error.fault) {
    case FileFault::None:
        break;
    case FileFault::Directory:
    case FileFault::NotRegular:
        return fail(QStringLiteral("not a regular file"));
    case FileFault::TooLarge:
        return fail(tooLarge);
    default:
        return fail(systemErrorText(opened.error.code));
    }
    file.status = opened.status;

    // The size may change under us: read no more than the limit allows, and judge what came.
    const ReadResult read = readAtMost(opened.descriptor.get(), maxSize + 1);
    if (read.error != 0)
        return fail(systemErrorText(read.error));
    if (read.bytes.size() > maxSize)
        return fail(tooLarge);
    file.bytes = read.bytes;
    return file;
}

QString secretsFileProblem(const QString& path, const SmallFile& file)
{
    if (!file.status.ownedByCurrentUser()) {
        return QStringLiteral("%1: holds [secrets] but belongs to user %2, not to you; use a copy of "
                              "your own: cp %3 COPY && chmod 600 COPY")
            .arg(path)
            .arg(file.status.owner)
            .arg(shellWord(path));
    }
    if (file.status.openToOthers()) {
        return QStringLiteral("%1: holds [secrets] but its mode %2 lets others read or change it; make "
                              "it owner-only: chmod 600 %3")
            .arg(path, QStringLiteral("0") + QString::number(file.status.mode, 8), shellWord(path));
    }
    return {};
}

QString writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    // QSaveFile would write through a link to its target, secrets and all: a link is refused, as
    // the log and the record refuse one.
    if (openRegularFile(path, {FileAccess::Read, false}).error.fault == FileFault::SymbolicLink)
        return path + QStringLiteral(": is a symbolic link; give the file itself");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path + QStringLiteral(": ") + file.errorString();
    // Narrowed before the first byte, so the secrets are never readable by others on disk.
    if (const int error = ownerOnly ? makeOwnerOnly(file.handle()) : 0; error != 0)
        return path + QStringLiteral(": ") + systemErrorText(error);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return path + QStringLiteral(": ") + file.errorString();
    return {};
}

ProfilePathProblem diagnoseProfilePath(const QString& path, bool saving)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    // The nearest part of the folder that exists says whether the folder is missing or blocked.
    QString existing = folder;
    PathFacts facts = inspectPath(existing);
    while (facts.kind == PathKind::Missing || facts.kind == PathKind::PartNotFolder) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
        facts = inspectPath(existing);
    }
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
    default:
        break;
    }
    if (!saving && !QFileInfo::exists(file))
        return {ProfilePathFault::FileMissing, {}};
    if (!saving && !own.readable)
        return {ProfilePathFault::Unreadable, {}};
    return {};
}

} // namespace Vorquell
