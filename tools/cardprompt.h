#pragma once

#include <QString>

namespace Vorquell {

class SignalPipe;

// True when standard input is a terminal, so that an operator can answer.
bool stdinIsTerminal();

// Asks on standard error for the next card and waits for Enter, with the event loop running so
// that Ctrl+C and a lost port are seen. False when interrupted or standard input ended.
bool askForCard(int card, int count, const SignalPipe& interrupt);

} // namespace Vorquell
