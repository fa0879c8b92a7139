// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outcometexts.h"

#include "tools/words/configwords.h"
#include "tools/words/outcomewords.h"

namespace Vorquell {

OutcomeTexts outcomeTexts(const WriteReport& report)
{
    if (report.closing())
        return {};
    // A write that failed before the writer took the frame leaves panel 3 as it was; a lost port
    // shows the failure of the wait it was in.
    switch (report.stage) {
    case WriteStage::Checking:
        return {std::nullopt, rejectionText(*report.rejection), false};
    case WriteStage::Probing:
        return {std::nullopt, outcomeMessage(*report.outcome), true};
    case WriteStage::AwaitingStartByte:
        return {std::nullopt, outcomeMessage(*report.outcome), false};
    case WriteStage::AwaitingResult: {
        const CardOutcome outcome = *report.outcome;
        const CardOutcome panel = outcome == CardOutcome::Written ? outcome : CardOutcome::WriteFailed;
        return {panel, outcomeMessage(outcome), false};
    }
    }
    Q_UNREACHABLE();
}

} // namespace Vorquell
