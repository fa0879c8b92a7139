#include "protocol/readerconfig.h"

#include "protocol/hexcodec.h"

namespace Vorquell {

namespace {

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

ReaderConfig readerConfig(const CardConfiguration& configuration)
{
    ReaderConfig c;
    c.format = configuration.format;
    c.order = configuration.byteOrder;
    c.source = configuration.source;
    if (c.source == DataSource::Block) {
        c.firstByte = configuration.firstByte;
        c.lastByte = configuration.lastByte;
    }
    return c;
}

ReaderConfigResult readerConfigFromRecord(const QByteArray& record)
{
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    if (!decoded) {
        return {
            {},
            QStringLiteral("%1 bytes; a record has %2").arg(record.size()).arg(Protocol::ConfigRecordSize)};
    }
    const DecodedRecord& r = *decoded;
    if (!r.dataMode.known()) {
        return {{},
                QStringLiteral("data mode %1 is neither Mode0 (%2) nor Mode1 (%3)")
                    .arg(byteText(r.dataMode.raw), byteText(Protocol::RecordValue::Mode0),
                         byteText(Protocol::RecordValue::Mode1))};
    }
    if (!r.outputFormat) {
        return {{},
                QStringLiteral("output format code %1 is none of the readers' formats")
                    .arg(byteText(r.outputFormatCode))};
    }
    if (!r.byteOrder.known()) {
        return {{},
                QStringLiteral("byte order %1 is neither low byte first (%2) nor high byte first (%3)")
                    .arg(byteText(r.byteOrder.raw), byteText(Protocol::RecordValue::LowByteFirst),
                         byteText(Protocol::RecordValue::HighByteFirst))};
    }
    // The fields that decide what a reader sends, taken the one way a configuration's are.
    CardConfiguration configuration;
    configuration.source = *r.dataMode.value;
    configuration.format = r.outputFormat;
    configuration.byteOrder = *r.byteOrder.value;
    configuration.firstByte = r.firstByte();
    configuration.lastByte = r.lastByte();
    const ReaderConfig c = readerConfig(configuration);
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

} // namespace Vorquell
