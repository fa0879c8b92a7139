// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/exchangelog.h"

#include "system/fileaccess.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace Vorquell {

namespace {

const QString LogSuffix = QStringLiteral(".Log");

Failure<LinkProblem> saveFailed(const QString& fileName, const FileError& error)
{
    LinkProblem problem(LinkFault::LogNotWritten);
    problem.path = fileName;
    problem.fileError = error;
    return failure(problem);
}

// Writes `bytes` and drops them. A write that stops short is cut back off the file, so no torn
// line stays there and the next save writes its lines whole; if it cannot be cut back, what went
// out is dropped and the next save ends the line.
Result<void, LinkProblem> writeTo(const FileHandle& file, const QString& fileName, QByteArray& bytes)
{
    const Result<FileStatus, FileError> before = fileStatus(file);
    const Result<void, ShortWrite> written = writeAll(file, bytes);
    if (!written.ok()) {
        if (!before.ok() || !truncateFile(file, before->size).ok())
            bytes.remove(0, written.fault().written);
        return saveFailed(fileName, written.fault().error);
    }
    bytes.clear();
    return {};
}

// The folder the run logs into, empty when no marker asks for a log. The per-user state folder
// is made owner-only, as the logs may tell what was written to which card; if it cannot be
// made, the first save says so.
QString logFolder(const QString& programDir, const UserFolders& user)
{
    if (!programDir.isEmpty() && ExchangeLog::markerPresent(programDir))
        return programDir;
    const QStringList markerFolders = QStringList{user.config} + user.systemConfig;
    const bool marked = std::any_of(markerFolders.begin(), markerFolders.end(), [](const QString& folder) {
        return !folder.isEmpty() && ExchangeLog::markerPresent(folder);
    });
    // Without a folder of its own the program logs for each user in that user's state folder.
    if (!marked || user.state.isEmpty())
        return {};
    QStringList missing;
    for (QString folder = QDir::cleanPath(user.state); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString& folder : missing)
        QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return user.state;
}

// Why a name to be made new was taken: what stands there, as a save would have met it.
FileError takenBy(const QString& fileName, const FileError& error)
{
    switch (inspectPath(fileName).kind) {
    case PathKind::SymbolicLink:
        return {FileFault::SymbolicLink, error.error};
    case PathKind::Folder:
        return {FileFault::Directory, error.error};
    case PathKind::Other:
        return {FileFault::NotRegular, error.error};
    default:
        return error;
    }
}

bool removed(const FileHandle& file)
{
    const Result<FileStatus, FileError> status = fileStatus(file);
    return status.ok() && status->names == 0;
}

} // namespace

void ExchangeLog::setUp(const QString& programDir, const QDateTime& created, const UserFolders& user)
{
    m_lines.clear();
    m_pending.clear();
    const QString folder = logFolder(programDir, user);
    m_enabled = !folder.isEmpty();
    m_fileName = fileNameFor(m_enabled ? folder : programDir, created);
    m_firstName = m_fileName;
    m_fileMade = false;
    m_file.close();
}

QString ExchangeLog::timeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("HH:mm:ss zzz"));
}

QString ExchangeLog::fileNameFor(const QString& programDir, const QDateTime& created)
{
    return programDir + created.toString(QStringLiteral("yyyyMMddHHmm")) + LogSuffix;
}

bool ExchangeLog::markerPresent(const QString& programDir)
{
    return QFileInfo(programDir + QStringLiteral("writelog.txt")).isFile();
}

Result<void, LinkProblem> ExchangeLog::WriteLogLine(const QString& data, const QString& direction,
                                                    const QString& timeText)
{
    const QString line =
        timeText + QLatin1Char(';') + direction + QStringLiteral("; ") + data + QLatin1Char(';');
    m_lines.append(line);
    if (m_lines.size() > KeptLines)
        m_lines.removeFirst();
    if (!m_enabled)
        return {};
    m_pending += line.toLatin1() + "\r\n";
    return save();
}

Result<void, LinkProblem> ExchangeLog::save()
{
    // A removed file would take the lines out of everyone's sight.
    if (m_file.isValid() && removed(m_file))
        m_file.close();
    if (!m_file.isValid()) {
        const Result<void, LinkProblem> made = makeFile();
        if (!made.ok())
            return made;
    }
    return writeTo(m_file, m_fileName, m_pending);
}

// Made exclusively, so two runs of one minute, even at the same moment, never share a file,
// and a run never takes over a name another run or anything else took since.
Result<void, LinkProblem> ExchangeLog::makeFile()
{
    if (m_fileMade) {
        Result<OpenedFile, FileError> file =
            openRegularFile(m_fileName, {FileAccess::CreateExclusive, false, -1});
        if (!file.ok())
            return saveFailed(m_fileName, file.fault().fault == FileFault::Exists
                                              ? takenBy(m_fileName, file.fault())
                                              : file.fault());
        m_file = std::move(file.value().handle);
        return {};
    }
    for (int run = 1;; ++run) {
        const QString name =
            run == 1 ? m_firstName
                     : m_firstName.chopped(LogSuffix.size()) + QStringLiteral("_%1").arg(run) + LogSuffix;
        Result<OpenedFile, FileError> file = openRegularFile(name, {FileAccess::CreateExclusive, false, -1});
        if (!file.ok() && file.fault().fault == FileFault::Exists)
            continue;
        if (!file.ok())
            return saveFailed(name, file.fault());
        m_fileName = name;
        m_fileMade = true;
        m_file = std::move(file.value().handle);
        return {};
    }
}

} // namespace Vorquell
