// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/readerwords.h"

#include "protocol/hexcodec.h"
#include "tools/words/configwords.h"

namespace Vorquell {

namespace {

// Words what a reader sends for a card, or why that is not known. serialNumberOutputLine runs the
// steps: it reads the record into a configuration, takes the bytes from the serial number and
// gives the resulting readerOutput to readerOutputSummary; the first step that fails ends the line
// with readerConfigFaultText. That function reads f.value as a size, a count or a record byte
// depending on f.kind, so the two must be set together.
QString rangeText(const ReaderConfigFault& f)
{
    return QStringLiteral("bytes %1 to %2 of the block").arg(f.firstByte).arg(f.lastByte);
}

// The fault holds the byte as an int; the cast keeps its low 8 bits, so only 0 to 255 come out
// unchanged.
QString recordByteText(int value)
{
    return byteText(static_cast<quint8>(value));
}

} // namespace

QString readerConfigFaultText(const ReaderConfigFault& f)
{
    using F = ReaderConfigFault;
    switch (f.kind) {
    case F::NoFormat:
        return QStringLiteral("no output format");
    case F::RangeOutsideBlock:
        return rangeText(f) + QStringLiteral(": a block has bytes 0 to %1").arg(BlockBytes - 1);
    case F::RangeReversed:
        return rangeText(f) +
               QStringLiteral(": the last before the first; what a reader sends then is not known");
    case F::RangeTooLong:
        return rangeText(f) + QStringLiteral(": %1 bytes, more than the %2 a reader outputs")
                                  .arg(f.value)
                                  .arg(MaxBlockRangeBytes);
    case F::RecordSize:
        return QStringLiteral("%1 bytes; a record has %2").arg(f.value).arg(Protocol::ConfigRecordSize);
    case F::UnknownDataMode:
        return QStringLiteral("data mode %1 is neither Mode0 (%2) nor Mode1 (%3)")
            .arg(recordByteText(f.value), byteText(Protocol::RecordValue::Mode0),
                 byteText(Protocol::RecordValue::Mode1));
    case F::UnknownFormatCode:
        return QStringLiteral("output format code %1 is none of the readers' formats")
            .arg(recordByteText(f.value));
    case F::UnknownByteOrder:
        return QStringLiteral("byte order %1 is neither low byte first (%2) nor high byte first (%3)")
            .arg(recordByteText(f.value), byteText(Protocol::RecordValue::LowByteFirst),
                 byteText(Protocol::RecordValue::HighByteFirst));
    case F::WantsSerialNumber:
        return QStringLiteral(
            "the configuration outputs the card's serial number (Mode0), not data from a block");
    case F::WantsBlock:
        return QStringLiteral("the configuration outputs %1 (Mode1), not the serial number")
            .arg(rangeText(f));
    case F::DoubleSerialNumber:
        return QStringLiteral(
                   "%1 bytes: a double-size serial number; these conventions cover the %2-byte serial "
                   "number")
            .arg(f.value)
            .arg(SerialNumberBytes);
    case F::SerialNumberSize:
        return QStringLiteral("%1 bytes; a serial number has %2").arg(f.value).arg(SerialNumberBytes);
    // Shares the closing return; a new kind needs its own case, or it would be worded as a wrong
    // block size.
    case F::BlockSize:
        break;
    }
    return QStringLiteral("%1 bytes; a block has %2").arg(f.value).arg(BlockBytes);
}

QString readerOutputSummary(const ReaderOutput& output)
{
    // The caller must have set output.format, as it is dereferenced here without a test.
    QString line = QStringLiteral("%1, %2: ").arg(formatLabel(*output.format), byteOrderName(output.order));
    if (output.wiegand)
        line += QStringLiteral("frame ") + output.wiegand->hex();
    else
        line += output.digits;
    // facility and card go together: only facility is tested, so a card number must be there
    // whenever it is set.
    if (output.facility)
        line += QStringLiteral(" (facility %1, card %2)").arg(*output.facility).arg(*output.card);
    // Dropped bytes mean that different cards give the same number, so the line tells how many
    // share each one.
    if (output.droppedBytes() > 0) {
        line += QStringLiteral("; %1 cards share each number").arg(output.cardsPerNumber());
    }
    return line;
}

QString serialNumberOutputLine(const QByteArray& record, const QByteArray& serialNumber)
{
    const QString head = QStringLiteral("reader output for %1: ").arg(BytesToHex(serialNumber));
    const Result<ReaderConfig, ReaderConfigFault> config = readerConfigFromRecord(record);
    // "not known" is for a record that cannot be read; "none" below is for a readable one that
    // yields nothing for this serial number.
    if (!config)
        return head + QStringLiteral("not known: ") + readerConfigFaultText(config.fault());
    const Result<QByteArray, ReaderConfigFault> taken =
        takeBytes(*config, DataSource::SerialNumber, serialNumber);
    if (!taken)
        return head + QStringLiteral("none: ") + readerConfigFaultText(taken.fault());
    // Both results are dereferenced only after their tests above; the configuration must also
    // carry a format by now.
    return head + readerOutputSummary(readerOutput(*config->format, *taken, config->order));
}

} // namespace Vorquell
