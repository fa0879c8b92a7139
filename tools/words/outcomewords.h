// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardoutcome.h"

#include <QString>

namespace Vorquell {

// The window's message for a card outcome, which the headless writer prints too.
QString outcomeMessage(CardOutcome outcome);

// A port lost once the frame was out: the writer may have written the card, as with a program
// that ended then.
QString portLostAfterFrameMessage();
// The same, short enough for the window's result panel.
QString portLostAfterFramePanel();

// The headless writer's words for a card outcome: the window's, except where the card may have
// been written although the writer's verdict never came.
QString outcomeLine(CardOutcome outcome);

// The short label of an outcome, as the issuance record dialog names a row's.
QString outcomeLabel(CardOutcome outcome);

} // namespace Vorquell
