#include "protocol/outputformat.h"

namespace Vorquell {

const OutputFormats& outputFormats()
{
    using F = OutputFamily;
    static const OutputFormats formats{{
        {0x02, "wiegand26", "Wiegand 26 (韦根26)", F::Wiegand, 3, true, 0, 0},
        {0x04, "wiegand34", "Wiegand 34 (韦根34)", F::Wiegand, 4, false, 0, 0},
        {0x05, "wiegand42", "Wiegand 42 (韦根42)", F::Wiegand, 5, false, 0, 0},
        {0x06, "aba-6h8d", "ABA 6H->8D (6H转8D)", F::Aba, 3, false, 0, 8},
        {0x16, "aba-6h10d", "ABA 6H->10D (6H转10D)", F::Aba, 3, false, 0, 10},
        {0x08, "aba-8h10d", "ABA 8H->10D (8H转10D)", F::Aba, 4, false, 0, 10},
        {0x25, "aba-4h2h8d", "ABA 4H+2H->8D (4H+2H转8D)", F::Aba, 3, true, 3, 5},
        {0x24, "aba-4h2h10d", "ABA 4H+2H->10D (4H+2H转10D)", F::Aba, 3, true, 5, 5},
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
