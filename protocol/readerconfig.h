// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardconfiguration.h"
#include "protocol/cardlayout.h"
#include "protocol/decodedrecord.h"
#include "protocol/protocolconstants.h"
#include "protocol/readeroutput.h"
#include "system/result.h"

#include <QByteArray>

// The part of a configuration that decides what a reader sends, and the bytes it takes from a card.
namespace Vorquell {

constexpr int SerialNumberBytes = 4;
constexpr int MaxBlockRangeBytes = Protocol::MaxRangeBytes;

struct ReaderConfig
{
    const OutputFormat* format = nullptr;
    ByteOrder order = ByteOrder::LowFirst;
    DataSource source = DataSource::SerialNumber;
    int firstByte = 0; // of the block, Block only
    int lastByte = 4;
};

// Why no reader output is known for a configuration, or why it takes nothing from the card
// data given. The facts: value (a record's raw byte or byte count, or the card data's bytes),
// and the configured block range.
struct ReaderConfigFault
{
    enum Kind
    {
        NoFormat,
        RangeOutsideBlock,
        RangeReversed,
        RangeTooLong,       // value: the bytes in the range
        RecordSize,         // value: the bytes given
        UnknownDataMode,    // value: the record's byte
        UnknownFormatCode,  // value: the record's byte
        UnknownByteOrder,   // value: the record's byte
        WantsSerialNumber,  // a block given, the configuration outputs the serial number
        WantsBlock,         // a serial number given, the configuration outputs block bytes
        DoubleSerialNumber, // a 7-byte serial number
        SerialNumberSize,   // value: the bytes given
        BlockSize           // value: the bytes given
    };
    Kind kind = NoFormat;
    int value = 0;
    int firstByte = 0;
    int lastByte = 0;

    bool operator==(const ReaderConfigFault& other) const
    {
        return kind == other.kind && value == other.value && firstByte == other.firstByte &&
               lastByte == other.lastByte;
    }
};

// Whether a reader output can be previewed for the configuration.
Result<void, ReaderConfigFault> checkReaderConfig(const ReaderConfig& config);

// What a reader configured so sends; checkReaderConfig says whether that is known.
ReaderConfig readerConfig(const CardConfiguration& configuration);

// From the 21 record bytes, as a log or a writer has them; refuses a value no reader output is
// known for.
Result<ReaderConfig, ReaderConfigFault> readerConfigFromRecord(const QByteArray& record);

// The bytes a reader so configured takes from the card data given: a serial number as read
// (anticollision order) or the sixteen bytes of a block. Refuses what checkReaderConfig refuses.
Result<QByteArray, ReaderConfigFault> takeBytes(const ReaderConfig& config, DataSource given,
                                                const QByteArray& cardData);

} // namespace Vorquell
