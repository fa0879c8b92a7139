#include "exchangelog.h"

#include "linkerror.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void raiseSaveFailed(const QString& fileName, const QString& reason)
{
    throw LinkError(QStringLiteral("无法写入日志文件 \"%1\"：%2").arg(fileName, reason));
}

#ifdef Q_OS_UNIX

QString notARegularFile()
{
    return QStringLiteral("这不是普通文件");
}

QString openFailure(int error)
{
    switch (error) {
    case ELOOP: // O_NOFOLLOW met a link
        return QStringLiteral("这是一个符号链接");
    case EISDIR:
        return QStringLiteral("这是一个目录");
    case ENXIO: // a FIFO without a reader, or a device node without its device
        return notARegularFile();
    default:
        return qt_error_string(error);
    }
}

// Appends as much of `bytes` as the file takes and drops that much from it. One write() on an
// O_APPEND descriptor lands whole, after anything another run appended.
void appendTo(const QString& fileName, QByteArray& bytes)
{
    // Neither follow a link nor wait for a FIFO's reader: neither is a log file.
    const int file = ::open(QFile::encodeName(fileName).constData(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (file < 0)
        raiseSaveFailed(fileName, openFailure(errno));
    const auto closeFile = qScopeGuard([file] { ::close(file); });
    struct stat status;
    if (::fstat(file, &status) != 0)
        raiseSaveFailed(fileName, qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        raiseSaveFailed(fileName, notARegularFile());
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(file, bytes.constData(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            raiseSaveFailed(fileName, qt_error_string(written < 0 ? errno : EIO));
        bytes.remove(0, written);
    }
}

#else

void appendTo(const QString& fileName, QByteArray& bytes)
{
    // Unbuffered, so what write() took is in the file and only the rest stays pending.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        raiseSaveFailed(fileName, file.errorString());
    const qint64 written = file.write(bytes);
    if (written > 0)
        bytes.remove(0, written);
    if (!bytes.isEmpty())
        raiseSaveFailed(fileName, file.errorString());
}

#endif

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
