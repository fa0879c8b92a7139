// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// Hex text as the card writer's exchanges are composed, logged and judged in.

// Tolerant reader: anything that is not a hex digit separates; digits pair up from the
// start of each run, and a run of odd length ends in a lone digit that is a byte of its own.
QByteArray HexToBytes(const QString& text);

// Upper-case digit pairs separated by single blanks ("AA 20 15").
QString BytesToHex(const QByteArray& bytes);

// Upper-case digit pairs without blanks ("AA2015"): the form kept in records and options.
QString bytesToUnspacedHex(const QByteArray& bytes);

// True when every character is a hex digit; the empty text passes.
bool IsHexString(const QString& text);

// "0x2A": one byte as a person reads it in a description or a message.
QString byteText(quint8 value);

// Which characters may stand between digit pairs in strict hex input.
enum class HexSeparators
{
    None,           // digits only
    Blanks,         // runs of blanks, tabs and line ends
    BlanksAndColons // the same and ':', as readers and phones print serial numbers
};

struct StrictHex
{
    QByteArray bytes; // a masked digit reads as 0
    QString digits;   // upper case, masked digits kept, separators left out
};

// The first fault of strict hex input.
struct HexFault
{
    enum Kind
    {
        NotADigit, // piece: the character
        OddDigits, // piece: the run between separators
        NoDigits
    };
    Kind kind = NoDigits;
    QString piece;

    bool operator==(const HexFault& other) const { return kind == other.kind && piece == other.piece; }
};

// Hex typed or kept on purpose (profiles, options, logged frames): every run between
// separators is whole digit pairs, and anything else is refused with the first fault.
// mask: a character that stands in for a digit the log hid; none when null.
Result<StrictHex, HexFault>
parseStrictHex(const QString& text, HexSeparators separators = HexSeparators::None, QChar mask = QChar());

// True when the text is exactly the given number of hex digits and nothing else.
bool isHexOfLength(const QString& text, int digits);

} // namespace Vorquell
