// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cardnumberreport.h"

#include "protocol/cardnumberfigures.h"
#include "protocol/hexcodec.h"
#include "tools/words/configwords.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Vorquell {

namespace {

// One line of the printed table, with a cell for each byte order. The heading is a Row too, with
// an empty label.
struct Row
{
    QString label;
    QString low;
    QString high;
};

QString sourceText(const ReaderConfig& config)
{
    if (config.source == DataSource::SerialNumber)
        return QStringLiteral("the card's serial number (Mode0)");
    return QStringLiteral("bytes %1 to %2 of a block (Mode1)").arg(config.firstByte).arg(config.lastByte);
}

// Bit counts come from the output: a format that keeps 3 bytes is labelled "data (24 bits)". The
// Frame case dereferences o.wiegand, so that row may be asked for only when the output has a
// Wiegand part.
QString rowLabel(FigureRow row, const ReaderOutput& o)
{
    switch (row) {
    case FigureRow::Number:
        return QStringLiteral("number N");
    case FigureRow::Data:
        return QStringLiteral("data (%1 bits)").arg(8 * o.format->keptBytes);
    case FigureRow::DataBits:
        return QStringLiteral("data bits");
    case FigureRow::ParityBits:
        return QStringLiteral("parity bits");
    case FigureRow::Frame:
        return QStringLiteral("frame (%1 bits)").arg(o.wiegand->frameBits());
    case FigureRow::FrameHex:
        return QStringLiteral("frame in hex");
    case FigureRow::Digits:
        return QStringLiteral("digits");
    case FigureRow::Facility:
        return QStringLiteral("facility");
    case FigureRow::Card:
        return QStringLiteral("card");
    }
    return {};
}

// The low-first output alone decides which rows there are and how they are labelled. Both outputs
// must therefore come from the same format, as they do in cardNumberReport.
QList<Row> rows(const ReaderOutput& low, const ReaderOutput& high)
{
    QList<Row> list;
    const QString parityWords = QStringLiteral("even %1, odd %2");
    for (const FigureRow row : figureRows(low))
        list << Row{rowLabel(row, low), figureText(row, low, parityWords),
                    figureText(row, high, parityWords)};
    return list;
}

} // namespace

QStringList cardNumberReport(const ReaderConfig& config, const QByteArray& taken)
{
    // Both orders are worked out whatever the configuration says; config.order decides only which
    // column is marked. The format is dereferenced untested, so the caller must pass a
    // configuration that has one.
    const ReaderOutput low = readerOutput(*config.format, taken, ByteOrder::LowFirst);
    const ReaderOutput high = readerOutput(*config.format, taken, ByteOrder::HighFirst);

    QStringList lines;
    lines << QStringLiteral("format: ") + formatLabel(*config.format);
    lines << QStringLiteral("source: ") + sourceText(config);
    lines << QStringLiteral("byte order: ") + byteOrderLabel(config.order);
    lines << QStringLiteral("bytes taken: %1, in the order read").arg(BytesToHex(taken));
    // With a format that keeps 3 bytes and 4 bytes taken, one byte is lost, and the 256 cards that
    // differ only in that byte give the same number.
    if (low.droppedBytes() > 0) {
        lines << QStringLiteral("warning: %1 keeps %2 of the %3 bytes taken, so %4 cards share each number")
                     .arg(formatLabel(*config.format))
                     .arg(config.format->keptBytes)
                     .arg(taken.size())
                     .arg(low.cardsPerNumber());
    }

    const QString configured = QStringLiteral(" (configured)");
    // The mark and the heading go in before the widths are measured, so "(configured)" cannot push
    // the second column out of line.
    Row header{QString(), byteOrderName(ByteOrder::LowFirst), byteOrderName(ByteOrder::HighFirst)};
    (config.order == ByteOrder::LowFirst ? header.low : header.high) += configured;
    QList<Row> table = rows(low, high);
    table.prepend(header);

    // The last column needs no width, as nothing is printed to its right.
    qsizetype labelWidth = 0;
    qsizetype lowWidth = 0;
    for (const Row& row : table) {
        labelWidth = qMax(labelWidth, row.label.size());
        lowWidth = qMax(lowWidth, row.low.size());
    }
    lines << QString();
    for (const Row& row : table) {
        // The 3 added to each width is the gap between columns, so even the widest cell keeps
        // three blanks after it.
        QString line =
            row.label.leftJustified(labelWidth + 3) + row.low.leftJustified(lowWidth + 3) + row.high;
        // Padding leaves blanks at the end when the last cell is empty.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line;
    }
    lines << QString();
    lines << QStringLiteral("These are the common conventions; a reader's firmware may differ.");
    return lines;
}

// Shows whichever order the output was made with. An object holds either "bits" or "digits",
// depending on whether there is a Wiegand part.
QByteArray cardNumberJson(const ReaderOutput& output)
{
    QJsonObject object{
        {QStringLiteral("format"), output.format->nameText()},
        {QStringLiteral("order"), byteOrderName(output.order)},
        {QStringLiteral("data"), bytesToUnspacedHex(output.data)},
    };
    if (output.wiegand)
        object.insert(QStringLiteral("bits"), output.wiegand->bits());
    else
        object.insert(QStringLiteral("digits"), output.digits);
    // The card number is dereferenced on the strength of the facility alone, so the two must be
    // set together.
    if (output.facility) {
        object.insert(QStringLiteral("facility"), *output.facility);
        object.insert(QStringLiteral("card"), *output.card);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace Vorquell
