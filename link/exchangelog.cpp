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

// Writes as much of `bytes` as the file takes and drops that much from it.
Result<void, LinkProblem> writeTo(const OpenedFile& file, const QString& fileName, QByteArray& bytes)
{
    const Result<void, ShortWrite> written = writeAll(file.descriptor.get(), bytes);
    if (!written.ok()) {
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
    if (!m_enabled)
        return {};
    m_pending += line.toLatin1() + "\r\n";
    return save();
}

Result<void, LinkProblem> ExchangeLog::save()
{
    if (m_fileMade) {
        // The run's own file again, made anew if it went away; neither a link nor a FIFO put
        // in its place is followed or waited for.
        const Result<OpenedFile, FileError> file =
            openRegularFile(m_fileName, {FileAccess::Append, false, -1});
        if (!file.ok())
            return saveFailed(m_fileName, file.fault());
        return writeTo(*file, m_fileName, m_pending);
    }
    // Made exclusively, so two runs of one minute, even at the same moment, never share a file.
    for (int run = 1;; ++run) {
        const QString name =
            run == 1 ? m_firstName
                     : m_firstName.chopped(LogSuffix.size()) + QStringLiteral("_%1").arg(run) + LogSuffix;
        const Result<OpenedFile, FileError> file =
            openRegularFile(name, {FileAccess::CreateExclusive, false, -1});
        if (!file.ok() && file.fault().fault == FileFault::Exists)
            continue;
        if (!file.ok())
            return saveFailed(name, file.fault());
        m_fileName = name;
        m_fileMade = true;
        return writeTo(*file, m_fileName, m_pending);
    }
}

} // namespace Vorquell
