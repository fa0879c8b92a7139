#include "mastercard/issuancerecord.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace Vorquell {

namespace {

QByteArray csvField(const QString& field)
{
    QByteArray bytes = field.toUtf8();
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

QString IssuanceRecord::open(const QString& path)
{
    m_path = path;
    OpenedFile file = openRegularFile(path, {FileAccess::Append, false, -1});
    switch (file.error.fault) {
    case FileFault::None:
        m_file = std::move(file.descriptor);
        return {};
    case FileFault::SymbolicLink:
        return QStringLiteral("is a symbolic link; give the file itself");
    case FileFault::NotRegular:
        return QStringLiteral("not a regular file");
    default:
        return systemErrorText(file.error.code);
    }
}

QString IssuanceRecord::append(const IssuanceEntry& entry)
{
    if (!m_file.isValid())
        return QStringLiteral("not open");
    const FileLock lock(m_file.get());
    if (!lock.locked())
        return QStringLiteral("cannot lock: ") + systemErrorText(lock.error());
    const StatusResult now = fileStatus(m_file.get());
    if (now.error != 0)
        return systemErrorText(now.error);
    QByteArray bytes;
    if (now.status.size == 0)
        bytes = csvLine(IssuanceEntry::fieldNames());
    bytes += csvLine(entry.fieldTexts());
    const WriteResult written = writeAll(m_file.get(), bytes);
    if (written.error != 0) {
        const QString reason = systemErrorText(written.error);
        // Under the lock nobody else has appended since: cut off what part of the row went out.
        if (truncateFile(m_file.get(), now.status.size) != 0)
            return reason + QStringLiteral("; a partial row may remain");
        return reason;
    }
    return {};
}

} // namespace Vorquell
