// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/decodedrecord.h"

#include "protocol/protocolconstants.h"

#include <initializer_list>
#include <utility>

namespace Vorquell {

namespace {

using namespace Protocol;

// Splits a record into its fields without judging their values. A coded byte keeps its raw value
// beside its meaning, and the meaning stays empty when the code is not listed, so a record with
// unknown codes still decodes and the caller can report the byte. Only a wrong size makes
// decodeRecord return nothing.
template <typename T> CodedField<T> coded(quint8 raw, std::initializer_list<std::pair<quint8, T>> codes)
{
    CodedField<T> field;
    field.raw = raw;
    for (const auto& [code, value] : codes) {
        if (code == raw)
            field.value = value;
    }
    return field;
}

} // namespace

int DecodedRecord::firstByte() const
{
    // The low part of the shared byte: 0x51 gives 1 with a four-bit mask.
    return dataRange & RangeNibbleMask;
}

int DecodedRecord::lastByte() const
{
    // The shift drops the first byte's bits, so no mask is needed: 0x51 gives 5 with a shift of
    // four.
    return dataRange >> RangeLastShift;
}

std::optional<DecodedRecord> decodeRecord(const QByteArray& record)
{
    // Must precede the reads below, as QByteArray::at needs an index within the array.
    if (record.size() != Protocol::ConfigRecordSize)
        return std::nullopt;
    const auto at = [&record](int offset) {
        // Where char is signed, 0x90 would otherwise read as -112 instead of block 144.
        return static_cast<quint8>(record.at(offset));
    };
    DecodedRecord r;
    r.dataMode =
        coded<DataSource>(at(RecordOffset::DataMode), {{RecordValue::Mode0, DataSource::SerialNumber},
                                                       {RecordValue::Mode1, DataSource::Block}});
    // The code is kept beside the looked-up format so that one with no format can still be named.
    r.outputFormatCode = at(RecordOffset::OutputFormat);
    r.outputFormat = outputFormatByCode(r.outputFormatCode);
    r.sectorNumber = at(RecordOffset::SectorNumber);
    // Still the number on the whole card; decodeCardConfiguration turns it into a place within the
    // sector.
    r.blockNumber = at(RecordOffset::BlockNumber);
    r.keyType = coded<KeyType>(at(RecordOffset::KeyType),
                               {{RecordValue::KeyA, KeyType::A}, {RecordValue::KeyB, KeyType::B}});
    r.cardKey = record.mid(RecordOffset::CardKey, CardKeyBytes);
    r.dataRange = at(RecordOffset::DataRange);
    r.byteOrder =
        coded<ByteOrder>(at(RecordOffset::ByteOrder), {{RecordValue::LowByteFirst, ByteOrder::LowFirst},
                                                       {RecordValue::HighByteFirst, ByteOrder::HighFirst}});
    r.pulseInterval = at(RecordOffset::PulseInterval);
    r.pulseWidth = at(RecordOffset::PulseWidth);
    // True, false or empty: an unknown byte must not pass for unlocked.
    r.lockFlag = coded<bool>(at(RecordOffset::LockFlag),
                             {{RecordValue::Locked, true}, {RecordValue::Unlocked, false}});
    r.configPassword = record.mid(RecordOffset::ConfigPassword, ConfigPasswordBytes);
    r.passwordEnabled =
        coded<bool>(at(RecordOffset::PasswordEnabled),
                    {{RecordValue::PasswordInForce, true}, {RecordValue::PasswordNotInForce, false}});
    return r;
}

} // namespace Vorquell
