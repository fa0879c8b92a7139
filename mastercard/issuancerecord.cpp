#include "mastercard/issuancerecord.h"

#include "protocol/hexcodec.h"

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
        entry.result = bytesToUnspacedHex(QByteArray(1, char(*result)));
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

using Kind = IssuanceRecordFaultKind;

Failure<IssuanceRecordFault> refused(Kind kind, const FileError& file = {})
{
    return failure(IssuanceRecordFault{kind, file});
}

bool pathOnKernelFileSystem(const QString& path)
{
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, false, -1});
    return file.ok() && onKernelFileSystem(file->descriptor.get());
}

// Opens the file now at `path` for reading and appending, refusing whatever cannot be the record.
Result<FileDescriptor, IssuanceRecordFault> openRecord(const QString& path)
{
    Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::ReadAppend, false, -1});
    if (!file.ok()) {
        // Most of /proc and /sys refuse the open already; say what they are, not just "denied".
        if (file.fault().fault == FileFault::System && pathOnKernelFileSystem(path))
            return refused(Kind::KernelFile);
        return refused(Kind::File, file.fault());
    }
    if (onKernelFileSystem(file->descriptor.get()))
        return refused(Kind::KernelFile);
    return std::move(file).value().descriptor;
}

// Whether a file of `size` bytes is this record (or empty).
Result<void, IssuanceRecordFault> checkContent(int descriptor, qint64 size)
{
    if (size == 0)
        return {};
    const QByteArray expected = header();
    const Result<QByteArray, FileError> start = readAt(descriptor, 0, expected.size());
    if (!start.ok())
        return refused(Kind::File, start.fault());
    if (*start != expected)
        return refused(Kind::ForeignHeader);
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

Result<IssuanceRecordStatus, IssuanceRecordFault> readIssuanceRecordStatus(const QString& path)
{
    IssuanceRecordStatus status;
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, false, -1});
    if (!file.ok()) {
        if (file.fault().fault == FileFault::System && file.fault().code == ENOENT)
            return status;
        return refused(Kind::File, file.fault());
    }
    status.exists = true;
    const Result<QByteArray, FileError> read = readAtMost(file->descriptor.get(), file->status.size);
    if (!read.ok())
        return refused(Kind::File, read.fault());
    if (read->isEmpty())
        return status;
    if (!read->startsWith(header()))
        return refused(Kind::ForeignHeader);
    const QList<QStringList> rows = csvRows(read->mid(header().size()));
    status.rows = static_cast<int>(rows.size());
    if (!rows.isEmpty())
        status.lastRow = rows.constLast();
    return status;
}

Result<void, IssuanceRecordFault> checkIssuanceRecord(const QString& path)
{
    const Result<FileDescriptor, IssuanceRecordFault> record = openRecord(path);
    if (!record.ok())
        return failure(record.fault());
    const Result<FileLock, FileError> lock = lockFile(record->get());
    if (!lock.ok())
        return refused(Kind::NotLocked, lock.fault());
    const Result<FileStatus, FileError> now = fileStatus(record->get());
    if (!now.ok())
        return refused(Kind::File, now.fault());
    return checkContent(record->get(), now->size);
}

Result<void, IssuanceRecordFault> IssuanceRecord::open(const QString& path)
{
    m_path = path;
    Result<void, IssuanceRecordFault> checked = checkIssuanceRecord(path);
    m_checked = checked.ok();
    return checked;
}

Result<void, IssuanceRecordFault> IssuanceRecord::append(const IssuanceEntry& entry)
{
    if (!m_checked)
        return refused(Kind::NotOpen);
    const Result<FileDescriptor, IssuanceRecordFault> record = openRecord(m_path);
    if (!record.ok())
        return failure(record.fault());
    const int file = record->get();
    const Result<FileLock, FileError> lock = lockFile(file);
    if (!lock.ok())
        return refused(Kind::NotLocked, lock.fault());
    const Result<FileStatus, FileError> now = fileStatus(file);
    if (!now.ok())
        return refused(Kind::File, now.fault());
    if (Result<void, IssuanceRecordFault> content = checkContent(file, now->size); !content.ok())
        return content;
    QByteArray bytes;
    if (now->size == 0) {
        bytes = header();
    } else {
        // A writer that died mid-row left no line end: the row must not be glued to it.
        const Result<QByteArray, FileError> last = readAt(file, now->size - 1, 1);
        if (!last.ok())
            return refused(Kind::File, last.fault());
        if (*last != "\n")
            bytes = "\r\n";
    }
    bytes += csvLine(entry.fieldTexts());
    const Result<void, ShortWrite> written = writeAll(file, bytes);
    if (!written.ok()) {
        const FileError& error = written.fault().error;
        // Under the lock nobody else has appended since: cut off what part of the row went out.
        if (!truncateFile(file, now->size).ok())
            return refused(Kind::PartialRow, error);
        return refused(Kind::File, error);
    }
    return {};
}

} // namespace Vorquell
