// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <array>

namespace Vorquell {

enum class OutputFamily
{
    Wiegand,
    Aba
};

// Which format a row is: the words for a format switch on it, so the compiler names a row that
// has none.
enum class OutputFormatId
{
    Wiegand26,
    Wiegand34,
    Wiegand42,
    Aba6H8D,
    Aba6H10D,
    Aba8H10D,
    Aba4H2H8D,
    Aba4H2H10D
};

// One output format of the readers: the record's code, the name profiles and commands use, its
// family, and how much of the number it keeps.
struct OutputFormat
{
    OutputFormatId id;
    quint8 code;
    const char* name; // "wiegand26"
    OutputFamily family;
    int keptBytes;      // low bytes of the number that reach the output
    bool facilityCard;  // splits into facility (bits 23..16) and card (bits 15..0)
    int facilityDigits; // ABA, split: digits of the facility
    int digits;         // ABA: digits of the whole number, or of the card when split

    QString nameText() const { return QString::fromLatin1(name); }
};

using OutputFormats = std::array<OutputFormat, 8>;

// The Wiegand formats, then the ABA formats, each family in the order the window offers it.
const OutputFormats& outputFormats();

// The formats of the family in table order.
QList<const OutputFormat*> outputFormatsOf(OutputFamily family);

const OutputFormat* outputFormatByCode(quint8 code);
const OutputFormat* outputFormatByName(const QString& name);

} // namespace Vorquell
