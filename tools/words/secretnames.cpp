// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/secretnames.h"

#include "protocol/protocolconstants.h"

#include <algorithm>

namespace Vorquell {

namespace {

// Withholds an unknown name that is too long or holds too many hex digits in a row, so that a
// misplaced secret is not echoed.
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

bool unknownNameMayBeShown(const QString& name, const QStringList& knownNames)
{
    // Stays 0 when no names are known, and then a name of even one character is refused.
    qsizetype longest = 0;
    for (const QString& known : knownNames)
        longest = std::max(longest, known.size());
    if (name.size() > longest)
        return false;
    int run = 0;
    for (const QChar c : name) {
        // Any other character starts the count again: 1234-5678 has two runs of four.
        run = isHexDigit(c) ? run + 1 : 0;
        if (run >= Protocol::ConfigPasswordDigits)
            return false;
    }
    return true;
}

} // namespace Vorquell
