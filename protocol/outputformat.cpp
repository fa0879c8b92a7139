// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/outputformat.h"

namespace Vorquell {

// Holds the table of output formats and finds rows in it by family, code or name. The searches
// hand out pointers into this one table, so two results for the same format are the same pointer,
// and no caller owns them.
const OutputFormats& outputFormats()
{
    using F = OutputFamily;
    using Id = OutputFormatId;
    // Static, so the row pointers stay valid after the call. The last two numbers are decimal
    // widths: facility 123 and card 12345 print as "12312345" with 3 and 5, and as "0012312345"
    // with 5 and 5.
    static const OutputFormats formats{{
        {Id::Wiegand26, 0x02, "wiegand26", F::Wiegand, 3, true, 0, 0},
        {Id::Wiegand34, 0x04, "wiegand34", F::Wiegand, 4, false, 0, 0},
        {Id::Wiegand42, 0x05, "wiegand42", F::Wiegand, 5, false, 0, 0},
        {Id::Aba6H8D, 0x06, "aba-6h8d", F::Aba, 3, false, 0, 8},
        {Id::Aba6H10D, 0x16, "aba-6h10d", F::Aba, 3, false, 0, 10},
        {Id::Aba8H10D, 0x08, "aba-8h10d", F::Aba, 4, false, 0, 10},
        {Id::Aba4H2H8D, 0x25, "aba-4h2h8d", F::Aba, 3, true, 3, 5},
        {Id::Aba4H2H10D, 0x24, "aba-4h2h10d", F::Aba, 3, true, 5, 5},
    }};
    return formats;
}

QList<const OutputFormat*> outputFormatsOf(OutputFamily family)
{
    QList<const OutputFormat*> formats;
    for (const OutputFormat& f : outputFormats()) {
        if (f.family == family)
            formats << &f;
    }
    return formats;
}

const OutputFormat* outputFormatByCode(quint8 code)
{
    for (const OutputFormat& f : outputFormats()) {
        if (f.code == code)
            return &f;
    }
    return nullptr;
}

const OutputFormat* outputFormatByName(const QString& name)
{
    for (const OutputFormat& f : outputFormats()) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

} // namespace Vorquell
