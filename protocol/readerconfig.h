#pragma once

#include "protocol/cardconfiguration.h"
#include "protocol/cardlayout.h"
#include "protocol/decodedrecord.h"
#include "protocol/protocolconstants.h"
#include "protocol/readeroutput.h"

#include <QByteArray>
#include <QString>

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

// Why no reader output can be previewed for the configuration; empty when it can.
QString readerConfigFault(const ReaderConfig& config);

struct ReaderConfigResult
{
    ReaderConfig config;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// What a reader configured so sends; readerConfigFault says whether that is known.
ReaderConfig readerConfig(const CardConfiguration& configuration);

// From the 21 record bytes, as a log or a writer has them; refuses a value no reader output is
// known for.
ReaderConfigResult readerConfigFromRecord(const QByteArray& record);

struct TakenBytes
{
    QByteArray bytes;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The bytes a reader so configured takes from the card data given: a serial number as read
// (anticollision order) or the sixteen bytes of a block. Refuses what readerConfigFault refuses.
TakenBytes takeBytes(const ReaderConfig& config, DataSource given, const QByteArray& cardData);

} // namespace Vorquell
