// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/outputformat.h"
#include "protocol/readeroutput.h"

#include <QByteArray>
#include <optional>

namespace Vorquell {

enum class DataSource
{
    SerialNumber, // Mode0
    Block         // Mode1
};

enum class KeyType
{
    A,
    B
};

// A field of fixed codes: the byte as sent, and what it means when it is one of the codes.
template <typename T> struct CodedField
{
    quint8 raw = 0;
    std::optional<T> value; // empty for a code no reader knows

    bool known() const { return value.has_value(); }
};

// The 21 record bytes, field by field.
struct DecodedRecord
{
    CodedField<DataSource> dataMode;
    quint8 outputFormatCode = 0;
    const OutputFormat* outputFormat = nullptr; // null for an unknown code
    quint8 sectorNumber = 0;
    quint8 blockNumber = 0; // absolute
    CodedField<KeyType> keyType;
    QByteArray cardKey;   // six bytes
    quint8 dataRange = 0; // see firstByte and lastByte
    CodedField<ByteOrder> byteOrder;
    quint8 pulseInterval = 0; // units of 50 us
    quint8 pulseWidth = 0;
    CodedField<bool> lockFlag; // true: locked
    QByteArray configPassword; // four bytes
    CodedField<bool> passwordEnabled;

    int firstByte() const;
    int lastByte() const;
};

// Every field of a record; empty unless it has exactly 21 bytes.
std::optional<DecodedRecord> decodeRecord(const QByteArray& record);

} // namespace Vorquell
