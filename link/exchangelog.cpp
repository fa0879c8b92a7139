#include "exchangelog.h"

#include "linkerror.h"

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray encode(const QStringList& lines, qsizetype from)
{
    QByteArray bytes;
    for (qsizetype i = from; i < lines.size(); ++i) {
        bytes.append(lines.at(i).toLatin1());
        bytes.append("\r\n");
    }
    return bytes;
}

} // namespace

ExchangeLog::ExchangeLog(QStringList& lines, QString& fileName, bool& enabled)
    : m_lines(lines), m_fileName(fileName), m_enabled(enabled)
{
}

void ExchangeLog::setUp(const QString& programDir, const QDateTime& created)
{
    m_lines.clear();
    m_fileName = fileNameFor(programDir, created);
    m_enabled = markerPresent(programDir);
    m_linesInFile = -1;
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
    m_lines.append(timeText + QLatin1Char(';') + direction + QStringLiteral("; ") + data + QLatin1Char(';'));
    if (m_enabled)
        save();
}

bool ExchangeLog::fileStillAsWritten() const
{
    const QFileInfo info(m_fileName);
    return m_linesInFile >= 0 && info.isFile() && info.size() == m_bytesInFile;
}

void ExchangeLog::save()
{
    // Appending keeps each line's cost flat; the file ends up byte for byte what a full
    // rewrite would give. Anything unexpected about the file falls back to the rewrite.
    if (!fileStillAsWritten()) {
        rewrite();
        return;
    }
    QFile file(m_fileName);
    const QByteArray tail = encode(m_lines, m_linesInFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(tail) != tail.size() ||
        !file.flush()) {
        m_linesInFile = -1;
        throw LinkError(QStringLiteral("无法写入日志文件 \"%1\"：%2").arg(m_fileName, file.errorString()));
    }
    m_linesInFile = m_lines.size();
    m_bytesInFile += tail.size();
}

void ExchangeLog::rewrite()
{
    m_linesInFile = -1;
    QFile file(m_fileName);
    const QByteArray all = encode(m_lines, 0);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(all) != all.size() ||
        !file.flush())
        throw LinkError(QStringLiteral("无法写入日志文件 \"%1\"：%2").arg(m_fileName, file.errorString()));
    m_linesInFile = m_lines.size();
    m_bytesInFile = all.size();
}
