#include "link/exchangelog.h"

#include "link/linkerror.h"
#include "system/fileaccess.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Vorquell {

namespace {

[[noreturn]] void raiseSaveFailed(const QString& fileName, const QString& reason)
{
    throw LinkError(QCoreApplication::translate("Vorquell::ExchangeLog", "无法写入日志文件 \"%1\"：%2")
                        .arg(fileName, reason));
}

QString openFailure(const FileError& error)
{
    switch (error.fault) {
    case FileFault::SymbolicLink:
        return QCoreApplication::translate("Vorquell::ExchangeLog", "这是一个符号链接");
    case FileFault::Directory:
        return QCoreApplication::translate("Vorquell::ExchangeLog", "这是一个目录");
    case FileFault::NotRegular:
        return QCoreApplication::translate("Vorquell::ExchangeLog", "这不是普通文件");
    default:
        return systemErrorText(error.code);
    }
}

// Appends as much of `bytes` as the file takes and drops that much from it. One write() on an
// O_APPEND descriptor lands whole, after anything another run appended.
void appendTo(const QString& fileName, QByteArray& bytes)
{
    // Neither a link nor a FIFO is a log file; neither is followed or waited for.
    const OpenedFile file = openRegularFile(fileName, {FileAccess::Append, false, -1});
    if (file.error.isError())
        raiseSaveFailed(fileName, openFailure(file.error));
    const WriteResult result = writeAll(file.descriptor.get(), bytes);
    bytes.remove(0, result.written);
    if (result.error != 0)
        raiseSaveFailed(fileName, systemErrorText(result.error));
}

} // namespace

void ExchangeLog::setUp(const QString& programDir, const QDateTime& created)
{
    m_lines.clear();
    m_pending.clear();
    m_fileName = fileNameFor(programDir, created);
    m_enabled = markerPresent(programDir);
}

QString ExchangeLog::timeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("HH:mm:ss zzz"));
}

QString ExchangeLog::fileNameFor(const QString& programDir, const QDateTime& created)
{
    return programDir + created.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".Log");
}

bool ExchangeLog::markerPresent(const QString& programDir)
{
    return QFileInfo(programDir + QStringLiteral("writelog.txt")).isFile();
}

void ExchangeLog::WriteLogLine(const QString& data, const QString& direction, const QString& timeText)
{
    const QString line =
        timeText + QLatin1Char(';') + direction + QStringLiteral("; ") + data + QLatin1Char(';');
    m_lines.append(line);
    if (m_enabled) {
        m_pending += line.toLatin1() + "\r\n";
        appendTo(m_fileName, m_pending);
    }
}

} // namespace Vorquell
