#pragma once

#include "issuancerecord.h"
#include "writetransaction.h"

#include <optional>

namespace Vorquell {

// How one card ended, in the words of the JSON output and the issuance record.
enum class CardOutcome
{
    Written,
    WriteFailed,
    UnknownResult,
    ProbeFailed,
    NoStartByte,
    NoResult,
    PortLost,
};

QString cardOutcomeName(CardOutcome outcome);
// The window's message for the outcome.
QString cardOutcomeMessage(CardOutcome outcome);

// How a write that got as far as a record ended; nothing for a rejected record or a closing
// program, which send nothing and are not card attempts.
std::optional<CardOutcome> cardOutcomeOf(const WriteReport& report);

// The attempt's outcome, result and time (now); the caller adds where and what was written.
IssuanceEntry cardAttemptEntry(int card, CardOutcome outcome, std::optional<quint8> result);

} // namespace Vorquell
