// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardlayout.h"
#include "protocol/decodedrecord.h"
#include "protocol/outputformat.h"
#include "protocol/protocolconstants.h"
#include "protocol/readeroutput.h"
#include "system/result.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Vorquell {

// How the pulse lengths were chosen: the readers' default (width 8, interval 40) or custom.
enum class PulseChoice
{
    Default,
    Custom
};

// A master card's configuration as the reader takes it: values, not the controls that show them.
// Texts stay texts where the operator types them, so the checks see what was typed.
struct CardConfiguration
{
    const CardLayout* card = &cardLayouts().front(); // decides the sectors offered; not in the record
    const OutputFormat* format = &outputFormats().front();
    DataSource source = DataSource::SerialNumber;
    // Block only: where the data is, the key that opens it and which of its bytes are output.
    int sector = 0;
    int block = 0; // within the sector
    KeyType keyType = KeyType::A;
    QString cardKey; // twelve hex digits
    int firstByte = 0;
    int lastByte = Protocol::MaxRangeBytes - 1;
    // Both sources.
    ByteOrder byteOrder = ByteOrder::LowFirst;
    PulseChoice pulse = PulseChoice::Default;
    int pulseWidth = Protocol::DefaultPulseWidth; // units of 50 us, 1..255
    int pulseInterval = Protocol::DefaultPulseInterval;
    bool locked = false;
    bool passwordEnabled = false;
    QString password; // eight hex digits, needed whether the password is enabled or not

    bool operator==(const CardConfiguration& other) const;
    bool operator!=(const CardConfiguration& other) const { return !(*this == other); }
};

// Why a configuration makes no record, in the order the checks are made.
enum class ConfigRejection
{
    CardKey,   // block source: the key is not twelve hex digits
    ByteRange, // block source: more than five bytes from the first to the last
    Password,  // the password is not eight hex digits
};

// The first check the configuration fails; nothing when it makes a record.
std::optional<ConfigRejection> configRejection(const CardConfiguration& config);

// The 21 record bytes, or the first check the configuration fails.
Result<QByteArray, ConfigRejection> encodeCardConfiguration(const CardConfiguration& config);

// Why 21 bytes are not a record a configuration makes. A record may come from a log, with its
// key and password masked: those bytes are never judged.
enum class RecordFault
{
    WrongSize,             // value: the size
    UnknownDataMode,       // value: the byte
    UnknownOutputFormat,   // value: the byte
    UnknownKeyType,        // value: the byte
    UnknownByteOrder,      // value: the byte
    UnknownLockFlag,       // value: the byte
    UnknownPasswordSwitch, // value: the byte
    SerialNumberExtras,    // a serial-number record with sector, block, key type or range bytes
    SectorOnNoCard,        // sector
    BlockOutsideSector,    // sector, value: the absolute block
    ZeroPulse,             // a pulse width or interval of 0 units
};

struct RecordDecodeFault
{
    RecordFault fault = RecordFault::WrongSize;
    int value = 0;
    int sector = 0;
};

// The configuration that makes the record again. The card type, which the record does not carry,
// is the smallest that has the sector; the pulse is the default when its lengths are. The key
// and password are the record's digits, whatever they hold.
Result<CardConfiguration, RecordDecodeFault> decodeCardConfiguration(const QByteArray& record);

} // namespace Vorquell
