// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardoutcome.h"

#include "protocol/protocolconstants.h"

namespace Vorquell {

const CardOutcomeRows& cardOutcomes()
{
    using O = CardOutcome;
    static const CardOutcomeRows outcomes{{
        {O::Written, "written", true},
        {O::WriteFailed, "write-failed", true},
        {O::UnknownResult, "unknown-result", true},
        {O::ProbeFailed, "probe-failed", true},
        {O::NoStartByte, "no-start-byte", true},
        {O::NoResult, "no-result", true},
        // The log cannot tell a lost port from a writer that fell silent.
        {O::PortLost, "port-lost", false},
        // Told by the record's journal, which the log knows nothing of.
        {O::Interrupted, "interrupted", false},
    }};
    return outcomes;
}

QString cardOutcomeName(CardOutcome outcome)
{
    return cardOutcomes()[static_cast<std::size_t>(outcome)].nameText();
}

CardOutcome cardOutcomeOfResult(quint8 result)
{
    if (result == Protocol::ResultWritten)
        return CardOutcome::Written;
    if (result == Protocol::ResultFailed)
        return CardOutcome::WriteFailed;
    return CardOutcome::UnknownResult;
}

} // namespace Vorquell
