// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/readerconfig.h"

namespace Vorquell {

namespace {

// Works out which card bytes a reader sends, and refuses settings for which that is not known. A
// configuration, or a record once decoded, is reduced to format, byte order, source and range; a
// record's result is also checked here, a configuration's is not. Taking bytes repeats the check
// first, then matches the card data against the source. Faults come back as a kind with its
// numbers, not as text.
ReaderConfigFault rangeFault(ReaderConfigFault::Kind kind, const ReaderConfig& c, int value = 0)
{
    return {kind, value, c.firstByte, c.lastByte};
}

ReaderConfigFault valueFault(ReaderConfigFault::Kind kind, int value)
{
    return {kind, value, 0, 0};
}

} // namespace

Result<void, ReaderConfigFault> checkReaderConfig(const ReaderConfig& c)
{
    if (!c.format)
        return failure(valueFault(ReaderConfigFault::NoFormat, 0));
    // A serial number is taken whole, so its range is not looked at.
    if (c.source != DataSource::Block)
        return {};
    if (c.firstByte < 0 || c.firstByte >= BlockBytes || c.lastByte < 0 || c.lastByte >= BlockBytes)
        return failure(rangeFault(ReaderConfigFault::RangeOutsideBlock, c));
    if (c.lastByte < c.firstByte)
        return failure(rangeFault(ReaderConfigFault::RangeReversed, c));
    // Both ends count: 0 to 4 is five bytes and passes, 0 to 5 is six and is refused.
    const int count = c.lastByte - c.firstByte + 1;
    if (count > MaxBlockRangeBytes)
        return failure(rangeFault(ReaderConfigFault::RangeTooLong, c, count));
    return {};
}

ReaderConfig readerConfig(const CardConfiguration& configuration)
{
    ReaderConfig c;
    c.format = configuration.format;
    c.order = configuration.byteOrder;
    c.source = configuration.source;
    // For a serial number the default range 0 to 4 stays, whatever range the configuration holds.
    if (c.source == DataSource::Block) {
        c.firstByte = configuration.firstByte;
        c.lastByte = configuration.lastByte;
    }
    return c;
}

Result<ReaderConfig, ReaderConfigFault> readerConfigFromRecord(const QByteArray& record)
{
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    if (!decoded)
        return failure(valueFault(ReaderConfigFault::RecordSize, static_cast<int>(record.size())));
    const DecodedRecord& r = *decoded;
    // The raw byte goes into the fault, as an unknown code has no value. These checks must come
    // before the values are dereferenced below; key type, lock and password codes are not checked,
    // since they do not change the output.
    if (!r.dataMode.known())
        return failure(valueFault(ReaderConfigFault::UnknownDataMode, r.dataMode.raw));
    if (!r.outputFormat)
        return failure(valueFault(ReaderConfigFault::UnknownFormatCode, r.outputFormatCode));
    if (!r.byteOrder.known())
        return failure(valueFault(ReaderConfigFault::UnknownByteOrder, r.byteOrder.raw));
    // The fields that decide what a reader sends, taken the one way a configuration's are.
    CardConfiguration configuration;
    configuration.source = *r.dataMode.value;
    configuration.format = r.outputFormat;
    configuration.byteOrder = *r.byteOrder.value;
    configuration.firstByte = r.firstByte();
    configuration.lastByte = r.lastByte();
    const ReaderConfig c = readerConfig(configuration);
    if (const Result<void, ReaderConfigFault> known = checkReaderConfig(c); !known)
        return failure(known.fault());
    return c;
}

Result<QByteArray, ReaderConfigFault> takeBytes(const ReaderConfig& config, DataSource given,
                                                const QByteArray& cardData)
{
    // The range must be known to lie in the block before it is used to cut bytes out below.
    if (const Result<void, ReaderConfigFault> known = checkReaderConfig(config); !known)
        return failure(known.fault());
    if (given != config.source) {
        if (config.source == DataSource::SerialNumber)
            return failure(valueFault(ReaderConfigFault::WantsSerialNumber, 0));
        return failure(rangeFault(ReaderConfigFault::WantsBlock, config));
    }
    const int size = static_cast<int>(cardData.size());
    if (given == DataSource::SerialNumber) {
        // Seven bytes get a fault kind of their own, apart from other wrong sizes.
        if (size == 7)
            return failure(valueFault(ReaderConfigFault::DoubleSerialNumber, size));
        if (size != SerialNumberBytes)
            return failure(valueFault(ReaderConfigFault::SerialNumberSize, size));
        return cardData;
    }
    if (size != BlockBytes)
        return failure(valueFault(ReaderConfigFault::BlockSize, size));
    // The last byte is included: a range of 2 to 4 takes three bytes, starting at offset 2.
    return cardData.mid(config.firstByte, config.lastByte - config.firstByte + 1);
}

} // namespace Vorquell
