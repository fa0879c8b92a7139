// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/writetransaction.h"

#include <QString>
#include <functional>

namespace Vorquell {

struct OutcomeTexts
{
    std::function<QString()> panel; // panel 3's words, made again in a new language; none leaves it
    QString message;                // in the window's language
    bool buttonAfterMessage = false;
};

// What the window shows for a write; nothing for one ended by the closing window.
OutcomeTexts outcomeTexts(const WriteReport& report);

} // namespace Vorquell
