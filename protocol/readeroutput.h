// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/outputformat.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What a reader of the family sends for the bytes it takes from a card, under the common
// conventions; a reader's firmware may differ.
namespace Vorquell {

enum class ByteOrder
{
    LowFirst, // the first byte read is the least significant
    HighFirst
};

QString byteOrderName(ByteOrder order); // "low-first", "high-first"
std::optional<ByteOrder> byteOrderByName(const QString& name);

// The number the taken bytes make, most significant byte first.
QByteArray cardNumber(const QByteArray& taken, ByteOrder order);

// Even-parity bit over the high half of the data bits, the data most significant bit first,
// odd-parity bit over the low half.
struct WiegandFrame
{
    int dataBits = 0;
    quint64 data = 0;
    int evenParity = 0;
    int oddParity = 0;

    int frameBits() const { return dataBits + 2; }
    quint64 frame() const;
    QString bits() const; // the frame as '0' and '1', the first bit sent first
    QString hex() const;  // "0x19275C9": as many digits as the frame's bits need
};

// data must fit in dataBits, an even number from 2 to 62.
WiegandFrame wiegandFrame(quint64 data, int dataBits);

struct ReaderOutput
{
    const OutputFormat* format = nullptr;
    ByteOrder order = ByteOrder::LowFirst;
    QByteArray taken;
    QByteArray number; // cardNumber(taken, order)
    QByteArray data;   // the number's low keptBytes, most significant first, 00 where none was taken
    std::optional<WiegandFrame> wiegand;
    std::optional<int> facility; // Wiegand 26 and the 4H+2H formats
    std::optional<int> card;
    QString digits; // ABA

    // Taken bytes the format drops: 256 to the power of this many cards share each output.
    int droppedBytes() const { return qMax(0, static_cast<int>(taken.size()) - format->keptBytes); }
    quint64 cardsPerNumber() const { return quint64(1) << 8 * droppedBytes(); }
};

// taken: 1 to 8 bytes.
ReaderOutput readerOutput(const OutputFormat& format, const QByteArray& taken, ByteOrder order);

} // namespace Vorquell
