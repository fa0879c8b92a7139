// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/readeroutput.h"

#include <algorithm>

namespace Vorquell {

namespace {

// Computes what a reader sends for the bytes it took from a card. The bytes are put in number
// order, cut or padded to the width the format keeps, and read as one big-endian value. That value
// becomes either a Wiegand frame with its two parity bits or a string of decimal digits, and the
// steps in between are kept in the result.
int parity(quint64 value)
{
    int ones = 0;
    // Each round clears the lowest set bit: 1011, 1010, 1000, 0 makes three ones, so the result is
    // 1.
    for (; value != 0; value &= value - 1)
        ++ones;
    return ones & 1;
}

quint64 bigEndianValue(const QByteArray& bytes)
{
    quint64 value = 0;
    for (const char b : bytes)
        value = value << 8 | static_cast<quint8>(b);
    return value;
}

QString zeroPadded(quint64 value, int digits)
{
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString byteOrderName(ByteOrder order)
{
    return order == ByteOrder::LowFirst ? QStringLiteral("low-first") : QStringLiteral("high-first");
}

std::optional<ByteOrder> byteOrderByName(const QString& name)
{
    if (name == QLatin1String("low-first"))
        return ByteOrder::LowFirst;
    if (name == QLatin1String("high-first"))
        return ByteOrder::HighFirst;
    return std::nullopt;
}

QByteArray cardNumber(const QByteArray& taken, ByteOrder order)
{
    if (order == ByteOrder::HighFirst)
        return taken;
    QByteArray reversed(taken.size(), '\0');
    std::reverse_copy(taken.cbegin(), taken.cend(), reversed.begin());
    return reversed;
}

quint64 WiegandFrame::frame() const
{
    // With 24 data bits the even parity is bit 25, the data bits 24 to 1 and the odd parity bit 0.
    return quint64(evenParity) << (dataBits + 1) | data << 1 | quint64(oddParity);
}

QString WiegandFrame::bits() const
{
    return QString::number(frame(), 2).rightJustified(frameBits(), QLatin1Char('0'));
}

QString WiegandFrame::hex() const
{
    // Rounds up to whole hex digits: 26 bits need 7.
    return QStringLiteral("0x") +
           QString::number(frame(), 16).toUpper().rightJustified((frameBits() + 3) / 4, QLatin1Char('0'));
}

WiegandFrame wiegandFrame(quint64 data, int dataBits)
{
    const int half = dataBits / 2;
    const quint64 lowMask = (quint64(1) << half) - 1;
    WiegandFrame w;
    w.dataBits = dataBits;
    w.data = data;
    // Each parity bit covers its own half of the data: the upper half with its bit has an even
    // count of ones, the lower half an odd one.
    w.evenParity = parity(data >> half);
    w.oddParity = 1 - parity(data & lowMask);
    return w;
}

ReaderOutput readerOutput(const OutputFormat& format, const QByteArray& taken, ByteOrder order)
{
    ReaderOutput out;
    out.format = &format;
    out.order = order;
    out.taken = taken;
    out.number = cardNumber(taken, order);

    const int kept = format.keptBytes;
    // A longer number loses its leading bytes, a shorter one gains leading zeros: C3 B2 A1 04 kept
    // to three bytes is B2 A1 04, facility 178 and card 41220.
    out.data = out.number.size() >= kept ? out.number.right(kept)
                                         : QByteArray(kept - out.number.size(), '\0') + out.number;
    const quint64 value = bigEndianValue(out.data);
    if (format.facilityCard) {
        out.facility = static_cast<int>(value >> 16 & 0xFF);
        out.card = static_cast<int>(value & 0xFFFF);
    }
    if (format.family == OutputFamily::Wiegand) {
        out.wiegand = wiegandFrame(value, 8 * kept);
    } else if (format.facilityCard) {
        out.digits = zeroPadded(*out.facility, format.facilityDigits) + zeroPadded(*out.card, format.digits);
    } else {
        // Padding never cuts digits off, but the widths suffice: three bytes reach at most
        // 16777215, eight digits.
        out.digits = zeroPadded(value, format.digits);
    }
    return out;
}

} // namespace Vorquell
