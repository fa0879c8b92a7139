// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/writetransaction.h"

#include <QString>
#include <optional>

namespace Vorquell {

struct OutcomeTexts
{
    std::optional<CardOutcome> panel; // the outcome whose words panel 3 shows; none leaves it
    QString message;                  // in the window's language
    bool buttonAfterMessage = false;
};

// What the window shows for a write; nothing for one ended by the closing window.
OutcomeTexts outcomeTexts(const WriteReport& report);

} // namespace Vorquell
