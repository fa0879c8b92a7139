#include "mastercard/issuancerecord.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cerrno>

namespace Vorquell {

namespace {

QByteArray csvField(const QString& field)
{
    QByteArray bytes = field.toUtf8();
    static const QByteArray FormulaStarts = "=+-@\t\r";
    if (!bytes.isEmpty() && FormulaStarts.contains(bytes.front()))
        bytes.prepend('\'');
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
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

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields.at(i));
    }
    return line + "\r\n";
}

namespace {

QByteArray header()
{
    return csvLine(IssuanceEntry::fieldNames());
}

struct OpenedRecord
{
    FileDescriptor file;
    QString problem;
};

// Opens the file now at `path` for reading and appending, refusing whatever cannot be the record.
bool pathOnKernelFileSystem(const QString& path)
{
    const OpenedFile file = openRegularFile(path, {FileAccess::Read, false, -1});
    return file.descriptor.isValid() && onKernelFileSystem(file.descriptor.get());
}

OpenedRecord openRecord(const QString& path)
{
    const QString kernelFile = QStringLiteral("is in /proc or /sys, not a file that keeps rows");
    OpenedFile file = openRegularFile(path, {FileAccess::ReadAppend, false, -1});
    switch (file.error.fault) {
    case FileFault::None:
        break;
    case FileFault::SymbolicLink:
        return {{}, QStringLiteral("is a symbolic link; give the file itself")};
    case FileFault::Directory:
        return {{}, QStringLiteral("is a directory; give a file")};
    case FileFault::NotRegular:
        return {{}, QStringLiteral("not a regular file")};
    default:
        // Most of /proc and /sys refuse the open already; say what they are, not just "denied".
        if (pathOnKernelFileSystem(path))
            return {{}, kernelFile};
        return {{}, systemErrorText(file.error.code)};
    }
    if (onKernelFileSystem(file.descriptor.get()))
        return {{}, kernelFile};
    return {std::move(file.descriptor), {}};
}

// Why a file of `size` bytes is not this record, or empty when it is (or is empty).
QString foreignContent(int descriptor, qint64 size)
{
    if (size == 0)
        return {};
    const QByteArray expected = header();
    const ReadResult start = readAt(descriptor, 0, expected.size());
    if (start.error != 0)
        return systemErrorText(start.error);
    if (start.bytes != expected)
        return QStringLiteral("its first line is not the issuance record's header; give a new file "
                              "or a record this program wrote");
    return {};
}

// The rows of a CSV text, quoted fields and their line ends taken whole.
QList<QStringList> csvRows(const QByteArray& bytes)
{
    QList<QStringList> rows;
    QStringList row;
    QByteArray field;
    bool quoted = false;
    bool rowStarted = false;
    const auto endField = [&] {
        row.append(QString::fromUtf8(field));
        field.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        rowStarted = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || c == '\r') {
            endField();
            rows.append(row);
            row.clear();
            rowStarted = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            field += c;
        }
    }
    if (rowStarted) {
        endField();
        rows.append(row);
    }
    return rows;
}

} // namespace

IssuanceRecordStatus readIssuanceRecordStatus(const QString& path)
{
    IssuanceRecordStatus status;
    const OpenedFile file = openRegularFile(path, {FileAccess::Read, false, -1});
    switch (file.error.fault) {
    case FileFault::None:
        break;
    case FileFault::SymbolicLink:
        status.problem = QStringLiteral("is a symbolic link; give the file itself");
        return status;
    case FileFault::Directory:
        status.problem = QStringLiteral("is a directory; give a file");
        return status;
    case FileFault::NotRegular:
        status.problem = QStringLiteral("not a regular file");
        return status;
    default:
        if (file.error.code != ENOENT)
            status.problem = systemErrorText(file.error.code);
        return status;
    }
    status.exists = true;
    const ReadResult read = readAtMost(file.descriptor.get(), file.status.size);
    if (read.error != 0) {
        status.problem = systemErrorText(read.error);
        return status;
    }
    if (read.bytes.isEmpty())
        return status;
    if (!read.bytes.startsWith(header())) {
        status.problem = QStringLiteral("its first line is not the issuance record's header");
        return status;
    }
    const QList<QStringList> rows = csvRows(read.bytes.mid(header().size()));
    status.rows = static_cast<int>(rows.size());
    if (!rows.isEmpty())
        status.lastRow = rows.constLast();
    return status;
}
QString checkIssuanceRecord(const QString& path)
{
    const OpenedRecord record = openRecord(path);
    if (!record.problem.isEmpty())
        return record.problem;
    const FileLock lock(record.file.get());
    if (!lock.locked())
        return QStringLiteral("cannot lock: ") + systemErrorText(lock.error());
    const StatusResult now = fileStatus(record.file.get());
    if (now.error != 0)
        return systemErrorText(now.error);
    return foreignContent(record.file.get(), now.status.size);
}

QString IssuanceRecord::open(const QString& path)
{
    m_path = path;
    const QString problem = checkIssuanceRecord(path);
    m_checked = problem.isEmpty();
    return problem;
}

QString IssuanceRecord::append(const IssuanceEntry& entry)
{
    if (!m_checked)
        return QStringLiteral("not open");
    const OpenedRecord record = openRecord(m_path);
    if (!record.problem.isEmpty())
        return record.problem;
    const int file = record.file.get();
    const FileLock lock(file);
    if (!lock.locked())
        return QStringLiteral("cannot lock: ") + systemErrorText(lock.error());
    const StatusResult now = fileStatus(file);
    if (now.error != 0)
        return systemErrorText(now.error);
    if (const QString problem = foreignContent(file, now.status.size); !problem.isEmpty())
        return problem;
    QByteArray bytes;
    if (now.status.size == 0) {
        bytes = header();
    } else {
        // A writer that died mid-row left no line end: the row must not be glued to it.
        const ReadResult last = readAt(file, now.status.size - 1, 1);
        if (last.error != 0)
            return systemErrorText(last.error);
        if (last.bytes != "\n")
            bytes = "\r\n";
    }
    bytes += csvLine(entry.fieldTexts());
    const WriteResult written = writeAll(file, bytes);
    if (written.error != 0) {
        const QString reason = systemErrorText(written.error);
        // Under the lock nobody else has appended since: cut off what part of the row went out.
        if (truncateFile(file, now.status.size) != 0)
            return reason + QStringLiteral("; a partial row may remain");
        return reason;
    }
    return {};
}

} // namespace Vorquell
