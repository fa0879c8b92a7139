// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardconfiguration.h"

#include "protocol/hexcodec.h"

namespace Vorquell {

namespace {

using namespace Protocol;

// Turns a configuration into the record's bytes and back. Encoding runs the checks of
// configRejection first and then fills a zeroed record field by field. Decoding lets decodeRecord
// split the bytes, judges the fields one after another and returns the first fault it meets. The
// two directions mirror each other: a byte the encoder writes differently must also be accepted by
// the decoder. Nothing is kept between calls.
void put(QByteArray& record, int offset, int value)
{
    // Only the low eight bits are stored: 255 goes in as FF, 256 as 00. Keeping a value in range
    // is up to the caller.
    record[offset] = static_cast<char>(static_cast<quint8>(value));
}

Failure<RecordDecodeFault> unknown(RecordFault fault, quint8 value)
{
    return failure(RecordDecodeFault{fault, value, 0});
}

} // namespace

// Card and format compare as pointers, so equal means the same table row, not a copy with the same
// contents. Texts compare as typed: "ff" and "FF" differ.
bool CardConfiguration::operator==(const CardConfiguration& o) const
{
    return card == o.card && format == o.format && source == o.source && sector == o.sector &&
           block == o.block && keyType == o.keyType && cardKey == o.cardKey && firstByte == o.firstByte &&
           lastByte == o.lastByte && byteOrder == o.byteOrder && pulse == o.pulse &&
           pulseWidth == o.pulseWidth && pulseInterval == o.pulseInterval && locked == o.locked &&
           passwordEnabled == o.passwordEnabled && password == o.password;
}

std::optional<ConfigRejection> configRejection(const CardConfiguration& c)
{
    // A serial-number record carries neither the typed key nor the range, so a half-typed key must
    // not reject it. The range sum is done in 64 bits so that a huge first byte cannot overflow.
    // With five bytes allowed, first byte 2 passes with last byte 6 and fails with 7.
    if (c.source == DataSource::Block) {
        if (!isHexOfLength(c.cardKey, CardKeyDigits))
            return ConfigRejection::CardKey;
        // An end before the start passes: the readers take it as it is.
        if (static_cast<qint64>(c.lastByte) > static_cast<qint64>(c.firstByte) + MaxRangeBytes - 1)
            return ConfigRejection::ByteRange;
    }
    // Tested for both sources and with the password switched off too, because the encoder writes
    // these bytes in every record.
    if (!isHexOfLength(c.password, ConfigPasswordDigits))
        return ConfigRejection::Password;
    return std::nullopt;
}

Result<QByteArray, ConfigRejection> encodeCardConfiguration(const CardConfiguration& c)
{
    // This has to come first: the key and password are parsed again below and their results
    // dereferenced without a test.
    if (const std::optional<ConfigRejection> rejection = configRejection(c))
        return failure(*rejection);

    // Bytes not put below stay zero. A serial-number record relies on this for its sector and
    // block, which the decoder requires to be 0.
    QByteArray record(ConfigRecordSize, '\0');
    put(record, RecordOffset::OutputFormat, c.format->code);
    if (c.source == DataSource::Block) {
        put(record, RecordOffset::DataMode, RecordValue::Mode1);
        put(record, RecordOffset::SectorNumber, c.sector);
        // The record holds the block counted over the whole card: sector 2, block 1 becomes 9, and
        // sector 33, block 0 becomes 144.
        put(record, RecordOffset::BlockNumber, absoluteBlockNumber(c.sector, c.block));
        put(record, RecordOffset::KeyType, c.keyType == KeyType::B ? RecordValue::KeyB : RecordValue::KeyA);
        // The parsed key must be as long as the piece it replaces, or the fields behind it would
        // shift; the digit check above ensures it.
        record.replace(RecordOffset::CardKey, CardKeyBytes, parseStrictHex(c.cardKey)->bytes);
        // Both ends share one byte, the last above the first: with a shift of four bits, first 1
        // and last 5 make 0x51.
        put(record, RecordOffset::DataRange,
            (c.lastByte & RangeNibbleMask) << RangeLastShift | (c.firstByte & RangeNibbleMask));
    } else {
        // The block fields of the configuration are ignored here. The decoder compares key type
        // and range with these same constants, so change both together.
        put(record, RecordOffset::DataMode, RecordValue::Mode0);
        put(record, RecordOffset::KeyType, RecordValue::KeyA);
        record.replace(RecordOffset::CardKey, CardKeyBytes,
                       QByteArray(CardKeyBytes, char(RecordValue::Mode0KeyByte)));
        put(record, RecordOffset::DataRange, RecordValue::Mode0DataRange);
    }
    put(record, RecordOffset::ByteOrder,
        c.byteOrder == ByteOrder::HighFirst ? RecordValue::HighByteFirst : RecordValue::LowByteFirst);
    put(record, RecordOffset::PulseInterval, c.pulseInterval);
    put(record, RecordOffset::PulseWidth, c.pulseWidth);
    put(record, RecordOffset::LockFlag, c.locked ? RecordValue::Locked : RecordValue::Unlocked);
    record.replace(RecordOffset::ConfigPassword, ConfigPasswordBytes, parseStrictHex(c.password)->bytes);
    put(record, RecordOffset::PasswordEnabled,
        c.passwordEnabled ? RecordValue::PasswordInForce : RecordValue::PasswordNotInForce);
    return record;
}

Result<CardConfiguration, RecordDecodeFault> decodeCardConfiguration(const QByteArray& record)
{
    // decodeRecord gives nothing only for a wrong size, so no other fault can be meant here.
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    if (!decoded)
        return failure(RecordDecodeFault{RecordFault::WrongSize, static_cast<int>(record.size()), 0});
    const DecodedRecord& r = *decoded;
    CardConfiguration c;

    // The mode is judged first because it decides how the sector, block, key type and range are
    // judged.
    if (!r.dataMode.known())
        return unknown(RecordFault::UnknownDataMode, r.dataMode.raw);
    c.source = *r.dataMode.value;
    if (!r.outputFormat)
        return unknown(RecordFault::UnknownOutputFormat, r.outputFormatCode);
    c.format = r.outputFormat;

    // The block fields of the configuration keep their defaults. Other values in these bytes are
    // refused, since the configuration could not reproduce them when encoded again.
    if (c.source == DataSource::SerialNumber) {
        // The key bytes are not looked at: a log masks them.
        const bool asWritten = r.sectorNumber == 0 && r.blockNumber == 0 &&
                               r.keyType.raw == RecordValue::KeyA &&
                               r.dataRange == RecordValue::Mode0DataRange;
        if (!asWritten)
            return failure(RecordDecodeFault{RecordFault::SerialNumberExtras, 0, 0});
    } else {
        // Sector 10 gives the S50, sector 20 the S70, and sector 40 or above no card.
        const CardLayout* card = smallestCardWithSector(r.sectorNumber);
        if (!card)
            return failure(RecordDecodeFault{RecordFault::SectorOnNoCard, 0, r.sectorNumber});
        // Undoes the encoder's absolute number: sector 33 covers blocks 144 to 159, so 150 is its
        // block 6, and 160 is refused.
        const int firstBlock = absoluteBlockNumber(r.sectorNumber, 0);
        if (r.blockNumber < firstBlock || r.blockNumber >= firstBlock + blocksInSector(r.sectorNumber))
            return failure(RecordDecodeFault{RecordFault::BlockOutsideSector, r.blockNumber, r.sectorNumber});
        if (!r.keyType.known())
            return unknown(RecordFault::UnknownKeyType, r.keyType.raw);
        c.card = card;
        c.sector = r.sectorNumber;
        c.block = r.blockNumber - firstBlock;
        c.keyType = *r.keyType.value;
        c.cardKey = bytesToUnspacedHex(r.cardKey);
        c.firstByte = r.firstByte();
        c.lastByte = r.lastByte();
    }

    if (!r.byteOrder.known())
        return unknown(RecordFault::UnknownByteOrder, r.byteOrder.raw);
    c.byteOrder = *r.byteOrder.value;
    // Each length comes from one byte, so 255 is its natural upper limit and only zero needs a
    // test.
    if (r.pulseWidth == 0 || r.pulseInterval == 0)
        return failure(RecordDecodeFault{RecordFault::ZeroPulse, 0, 0});
    c.pulseWidth = r.pulseWidth;
    c.pulseInterval = r.pulseInterval;
    // Both lengths must match: 8 and 40 are the default, 8 and 41 are custom. A custom choice of 8
    // and 40 therefore comes back as the default and compares unequal to the configuration
    // encoded.
    c.pulse = c.pulseWidth == DefaultPulseWidth && c.pulseInterval == DefaultPulseInterval
                  ? PulseChoice::Default
                  : PulseChoice::Custom;
    if (!r.lockFlag.known())
        return unknown(RecordFault::UnknownLockFlag, r.lockFlag.raw);
    c.locked = *r.lockFlag.value;
    if (!r.passwordEnabled.known())
        return unknown(RecordFault::UnknownPasswordSwitch, r.passwordEnabled.raw);
    c.passwordEnabled = *r.passwordEnabled.value;
    c.password = bytesToUnspacedHex(r.configPassword);
    return c;
}

} // namespace Vorquell
