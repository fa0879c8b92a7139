#include "readerconfig.h"

#include "configrecord.h"
#include "hexcodec.h"

namespace Vorquell {

namespace {

QString byteText(quint8 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString rangeText(const ReaderConfig& c)
{
    return QStringLiteral("bytes %1 to %2 of the block").arg(c.firstByte).arg(c.lastByte);
}

} // namespace

QString readerConfigFault(const ReaderConfig& c)
{
    if (!c.format)
        return QStringLiteral("no output format");
    if (c.source != DataSource::Block)
        return {};
    if (c.firstByte < 0 || c.firstByte >= BlockBytes || c.lastByte < 0 || c.lastByte >= BlockBytes)
        return rangeText(c) + QStringLiteral(": a block has bytes 0 to 15");
    if (c.lastByte < c.firstByte)
        return rangeText(c) +
               QStringLiteral(": the last before the first; what a reader sends then is not known");
    const int count = c.lastByte - c.firstByte + 1;
    if (count > MaxBlockRangeBytes) {
        return rangeText(c) + QStringLiteral(": %1 bytes, more than the %2 a reader outputs")
                                  .arg(count)
                                  .arg(MaxBlockRangeBytes);
    }
    return {};
}

ReaderConfigResult readerConfigFromRecord(const QByteArray& record)
{
    if (record.size() != ConfigRecordSize)
        return {{}, QStringLiteral("%1 bytes; a record has %2").arg(record.size()).arg(ConfigRecordSize)};
    const auto at = [&record](int offset) {
        return static_cast<quint8>(record.at(offset));
    };

    ReaderConfig c;
    switch (at(RecordOffset::DataMode)) {
    case RecordValue::Mode0:
        c.source = DataSource::SerialNumber;
        break;
    case RecordValue::Mode1:
        c.source = DataSource::Block;
        break;
    default:
        return {{},
                QStringLiteral("data mode %1 is neither Mode0 (0x01) nor Mode1 (0xFE)")
                    .arg(byteText(at(RecordOffset::DataMode)))};
    }
    c.format = outputFormatByCode(at(RecordOffset::OutputFormat));
    if (!c.format) {
        return {{},
                QStringLiteral("output format code %1 is none of the readers' formats")
                    .arg(byteText(at(RecordOffset::OutputFormat)))};
    }
    switch (at(RecordOffset::ByteOrder)) {
    case RecordValue::LowByteFirst:
        c.order = ByteOrder::LowFirst;
        break;
    case RecordValue::HighByteFirst:
        c.order = ByteOrder::HighFirst;
        break;
    default:
        return {{},
                QStringLiteral("byte order %1 is neither low byte first (0x00) nor high byte first (0x01)")
                    .arg(byteText(at(RecordOffset::ByteOrder)))};
    }
    c.firstByte = at(RecordOffset::DataRange) & 0x0F;
    c.lastByte = at(RecordOffset::DataRange) >> 4;
    return {c, readerConfigFault(c)};
}

TakenBytes takeBytes(const ReaderConfig& config, DataSource given, const QByteArray& cardData)
{
    if (const QString fault = readerConfigFault(config); !fault.isEmpty())
        return {{}, fault};
    if (given != config.source) {
        if (config.source == DataSource::SerialNumber) {
            return {{},
                    QStringLiteral("the configuration outputs the card's serial number (Mode0), not data "
                                   "from a block")};
        }
        return {{},
                QStringLiteral("the configuration outputs %1 (Mode1), not the serial number")
                    .arg(rangeText(config))};
    }
    const auto size = cardData.size();
    if (given == DataSource::SerialNumber) {
        if (size == 7) {
            return {{},
                    QStringLiteral("7 bytes: a double-size serial number; these conventions cover the "
                                   "4-byte serial number")};
        }
        if (size != SerialNumberBytes)
            return {{}, QStringLiteral("%1 bytes; a serial number has %2").arg(size).arg(SerialNumberBytes)};
        return {cardData, {}};
    }
    if (size != BlockBytes)
        return {{}, QStringLiteral("%1 bytes; a block has %2").arg(size).arg(BlockBytes)};
    return {cardData.mid(config.firstByte, config.lastByte - config.firstByte + 1), {}};
}

QString serialNumberOutputLine(const QByteArray& record, const QByteArray& serialNumber)
{
    const QString head = QStringLiteral("reader output for %1: ").arg(BytesToHex(serialNumber));
    const ReaderConfigResult config = readerConfigFromRecord(record);
    if (!config.ok())
        return head + QStringLiteral("not known: ") + config.error;
    const TakenBytes taken = takeBytes(config.config, DataSource::SerialNumber, serialNumber);
    if (!taken.ok())
        return head + QStringLiteral("none: ") + taken.error;
    return head + readerOutputSummary(readerOutput(*config.config.format, taken.bytes, config.config.order));
}

} // namespace Vorquell
