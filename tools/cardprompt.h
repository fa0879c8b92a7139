// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Vorquell {

class ShutdownRequest;

// True when standard input is a terminal, so that an operator can answer.
bool stdinIsTerminal();

enum class CardAnswer
{
    Next,       // Enter: write the card
    Stop,       // q, or the end of input: no more cards
    Interrupted // a signal came
};

// Asks on standard error for the next card and waits for Enter, with the event loop running so
// that a signal is seen. What was typed before the question is thrown away, so an Enter typed
// ahead never writes a card nobody has placed.
CardAnswer askForCard(int card, int count, const ShutdownRequest& interrupt);

} // namespace Vorquell
