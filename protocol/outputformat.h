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

// One output format of the readers: the record's code, the name profiles and commands use, its
// family, and how much of the number it keeps.
struct OutputFormat
{
    quint8 code;
    const char* name;  // "wiegand26"
    const char* label; // "Wiegand 26 (韦根26)", the window's words in brackets
    OutputFamily family;
    int keptBytes;      // low bytes of the number that reach the output
    bool facilityCard;  // splits into facility (bits 23..16) and card (bits 15..0)
    int facilityDigits; // ABA, split: digits of the facility
    int digits;         // ABA: digits of the whole number, or of the card when split

    QString labelText() const { return QString::fromUtf8(label); }
    QString nameText() const { return QString::fromLatin1(name); }
    // The label without the window's words: "Wiegand 26".
    QString plainLabelText() const { return labelText().section(QStringLiteral(" ("), 0, 0); }
};

using OutputFormats = std::array<OutputFormat, 8>;

// The Wiegand formats, then the ABA formats, each family in the order the window offers it.
const OutputFormats& outputFormats();

// The formats of the family in table order.
QList<const OutputFormat*> outputFormatsOf(OutputFamily family);

const OutputFormat* outputFormatByCode(quint8 code);
const OutputFormat* outputFormatByName(const QString& name);

} // namespace Vorquell
