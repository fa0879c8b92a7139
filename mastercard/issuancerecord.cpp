#include "issuancerecord.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorquell {

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray csvField(const QString& field)
{
    QByteArray bytes = field.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
}

// Holds an flock() for as long as it lives.
class FileLock
{
public:
    explicit FileLock(int fd) : m_fd(fd)
    {
        while ((m_locked = ::flock(m_fd, LOCK_EX) == 0) == false && errno == EINTR) {
        }
    }
    ~FileLock()
    {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
    }
    bool locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QStringList IssuanceEntry::fieldNames()
{
    return {QStringLiteral("card"),    QStringLiteral("outcome"), QStringLiteral("result"),
            QStringLiteral("time"),    QStringLiteral("port"),    QStringLiteral("device"),
            QStringLiteral("profile"), QStringLiteral("record")};
}

QString IssuanceEntry::timeText() const
{
    // A local time prints no offset; the same moment at a fixed offset does.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonObject IssuanceEntry::toJson() const
{
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    return {{QStringLiteral("card"), card},
            {QStringLiteral("outcome"), cardOutcomeName(outcome)},
            {QStringLiteral("result"), orNull(result)},
            {QStringLiteral("time"), timeText()},
            {QStringLiteral("port"), orNull(port)},
            {QStringLiteral("device"), device},
            {QStringLiteral("profile"), profile},
            {QStringLiteral("record"), maskedRecord}};
}

QByteArray IssuanceEntry::toJsonLine() const
{
    // QJsonObject sorts its keys; a reader of the output expects the documented order.
    const QJsonObject object = toJson();
    QByteArray line = "{";
    for (const QString& name : fieldNames()) {
        if (line.size() > 1)
            line += ',';
        const QByteArray pair =
            QJsonDocument(QJsonObject{{name, object.value(name)}}).toJson(QJsonDocument::Compact);
        line += pair.mid(1, pair.size() - 2);
    }
    return line + '}';
}

QStringList IssuanceEntry::fieldTexts() const
{
    return {QString::number(card), cardOutcomeName(outcome), result, timeText(), port, device, profile,
            maskedRecord};
}

IssuanceEntry cardAttemptEntry(int card, CardOutcome outcome, std::optional<quint8> result)
{
    IssuanceEntry entry;
    entry.card = card;
    entry.outcome = outcome;
    if (result)
        entry.result = QString::fromLatin1(QByteArray(1, char(*result)).toHex().toUpper());
    entry.time = QDateTime::currentDateTime();
    return entry;
}

QByteArray CsvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields.at(i));
    }
    return line + "\r\n";
}

IssuanceRecord::~IssuanceRecord()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString IssuanceRecord::open(const QString& path)
{
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking so that a FIFO planted in its place cannot hold the open; dropped below.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == ELOOP)
            return QStringLiteral("is a symbolic link; give the file itself");
        if (errno == ENXIO)
            return QStringLiteral("not a regular file");
        return errnoText();
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return {};
}

QString IssuanceRecord::append(const IssuanceEntry& entry)
{
    if (m_fd < 0)
        return QStringLiteral("not open");
    const FileLock lock(m_fd);
    if (!lock.locked())
        return QStringLiteral("cannot lock: ") + errnoText();
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return errnoText();
    QByteArray bytes;
    if (st.st_size == 0)
        bytes = CsvLine(IssuanceEntry::fieldNames());
    bytes += CsvLine(entry.fieldTexts());
    if (!writeAll(m_fd, bytes)) {
        const QString reason = errnoText();
        // Under the lock nobody else has appended since: cut off what part of the row went out.
        if (::ftruncate(m_fd, st.st_size) != 0)
            return reason + QStringLiteral("; a partial row may remain");
        return reason;
    }
    return {};
}

} // namespace Vorquell
