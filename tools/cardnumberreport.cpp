#include "tools/cardnumberreport.h"

#include "protocol/hexcodec.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Vorquell {

namespace {

struct Row
{
    QString label;
    QString low;
    QString high;
};

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString binary(quint64 value, int bits)
{
    return QString::number(value, 2).rightJustified(bits, QLatin1Char('0'));
}

QString sourceText(const ReaderConfig& config)
{
    if (config.source == DataSource::SerialNumber)
        return QStringLiteral("the card's serial number (Mode0)");
    return QStringLiteral("bytes %1 to %2 of a block (Mode1)").arg(config.firstByte).arg(config.lastByte);
}

QString orderText(ByteOrder order)
{
    return order == ByteOrder::LowFirst ? QStringLiteral("low byte first (低字节在前)")
                                        : QStringLiteral("high byte first (高字节在前)");
}

QList<Row> rows(const ReaderOutput& low, const ReaderOutput& high)
{
    const auto both = [&](const QString& label, auto text) {
        return Row{label, text(low), text(high)};
    };
    const int dataBits = 8 * low.format->keptBytes;
    QList<Row> list;
    list << both(QStringLiteral("number N"), [](const ReaderOutput& o) { return hex(o.number); });
    list << both(QStringLiteral("data (%1 bits)").arg(dataBits),
                 [](const ReaderOutput& o) { return hex(o.data); });
    if (low.wiegand) {
        list << both(QStringLiteral("data bits"),
                     [](const ReaderOutput& o) { return binary(o.wiegand->data, o.wiegand->dataBits); });
        list << both(QStringLiteral("parity bits"), [](const ReaderOutput& o) {
            return QStringLiteral("even %1, odd %2").arg(o.wiegand->evenParity).arg(o.wiegand->oddParity);
        });
        list << both(QStringLiteral("frame (%1 bits)").arg(low.wiegand->frameBits()),
                     [](const ReaderOutput& o) { return o.wiegand->bits(); });
        list << both(QStringLiteral("frame in hex"), [](const ReaderOutput& o) { return o.wiegand->hex(); });
    } else {
        list << both(QStringLiteral("digits"), [](const ReaderOutput& o) { return o.digits; });
    }
    if (low.facility) {
        list << both(QStringLiteral("facility"),
                     [](const ReaderOutput& o) { return QString::number(*o.facility); });
        list << both(QStringLiteral("card"), [](const ReaderOutput& o) { return QString::number(*o.card); });
    }
    return list;
}

} // namespace

QStringList cardNumberReport(const ReaderConfig& config, const QByteArray& taken)
{
    const ReaderOutput low = readerOutput(*config.format, taken, ByteOrder::LowFirst);
    const ReaderOutput high = readerOutput(*config.format, taken, ByteOrder::HighFirst);

    QStringList lines;
    lines << QStringLiteral("format: ") + config.format->labelText();
    lines << QStringLiteral("source: ") + sourceText(config);
    lines << QStringLiteral("byte order: ") + orderText(config.order);
    lines << QStringLiteral("bytes taken: %1, in the order read").arg(BytesToHex(taken));
    if (low.droppedBytes() > 0) {
        lines << QStringLiteral("warning: %1 keeps %2 of the %3 bytes taken, so %4 cards share each number")
                     .arg(config.format->labelText())
                     .arg(config.format->keptBytes)
                     .arg(taken.size())
                     .arg(quint64(1) << 8 * low.droppedBytes());
    }

    const QString configured = QStringLiteral(" (configured)");
    Row header{QString(), byteOrderName(ByteOrder::LowFirst), byteOrderName(ByteOrder::HighFirst)};
    (config.order == ByteOrder::LowFirst ? header.low : header.high) += configured;
    QList<Row> table = rows(low, high);
    table.prepend(header);

    qsizetype labelWidth = 0;
    qsizetype lowWidth = 0;
    for (const Row& row : table) {
        labelWidth = qMax(labelWidth, row.label.size());
        lowWidth = qMax(lowWidth, row.low.size());
    }
    lines << QString();
    for (const Row& row : table) {
        QString line =
            row.label.leftJustified(labelWidth + 3) + row.low.leftJustified(lowWidth + 3) + row.high;
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    lines << QString();
    lines << QStringLiteral("These are the common conventions; a reader's firmware may differ.");
    return lines;
}

QByteArray cardNumberJson(const ReaderOutput& output)
{
    QJsonObject object{
        {QStringLiteral("format"), output.format->nameText()},
        {QStringLiteral("order"), byteOrderName(output.order)},
        {QStringLiteral("data"), hex(output.data)},
    };
    if (output.wiegand)
        object.insert(QStringLiteral("bits"), output.wiegand->bits());
    else
        object.insert(QStringLiteral("digits"), output.digits);
    if (output.facility) {
        object.insert(QStringLiteral("facility"), *output.facility);
        object.insert(QStringLiteral("card"), *output.card);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Vorquell
