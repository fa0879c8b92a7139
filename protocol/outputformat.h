#pragma once

#include <QString>
#include <array>

namespace Vorquell {

enum class OutputFamily
{
    Wiegand,
    Aba
};

// One output format of the readers: the record's code, the name profiles and commands use, the
// window's choice that gives it, and how much of the number it keeps.
struct OutputFormat
{
    quint8 code;
    const char* name;  // "wiegand26"
    const char* label; // "Wiegand 26 (韦根26)", the window's words in brackets
    OutputFamily family;
    int outModeIndex; // the window's output-mode item, then the item in that mode's group
    int groupIndex;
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

// In the window's order: the Wiegand group, then the ABA group.
const OutputFormats& outputFormats();

const OutputFormat* outputFormatByCode(quint8 code);
const OutputFormat* outputFormatByName(const QString& name);

} // namespace Vorquell
