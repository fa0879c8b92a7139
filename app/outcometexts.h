#pragma once

#include "mastercard/writetransaction.h"

#include <QString>

namespace Vorquell {

// The window's message for a card outcome.
QString outcomeMessage(CardOutcome outcome);

// The headless writer's words for a card outcome: the window's, except where the card may have
// been written although the writer's verdict never came.
QString outcomeLine(CardOutcome outcome);

struct OutcomeTexts
{
    QString panel; // null leaves panel 3 as it is
    QString message;
    bool buttonAfterMessage = false;
};

// What the window shows for a write; nothing for one ended by the closing window.
OutcomeTexts outcomeTexts(const WriteReport& report);

} // namespace Vorquell
