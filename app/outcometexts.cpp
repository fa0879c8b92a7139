// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outcometexts.h"

#include "tools/words/configwords.h"
#include "tools/words/outcomewords.h"

namespace Vorquell {

OutcomeTexts outcomeTexts(const WriteReport& report)
{
    if (report.closing())
        return {};
    // A write that failed before the writer took the frame leaves panel 3 as it was. A port lost
    // once the frame was out leaves the card's state unknown, and panel 3 says so.
    if (report.lostWithCardOnTheWriter())
        return {portLostAfterFramePanel, portLostAfterFrameMessage(), false};
    switch (report.stage) {
    case WriteStage::Checking:
        return {{}, rejectionText(*report.rejection), false};
    case WriteStage::Probing:
        return {{}, outcomeMessage(*report.outcome), true};
    case WriteStage::AwaitingStartByte:
        return {{}, outcomeMessage(*report.outcome), false};
    case WriteStage::AwaitingResult: {
        const CardOutcome outcome = *report.outcome;
        const CardOutcome panel = outcome == CardOutcome::Written ? outcome : CardOutcome::WriteFailed;
        return {[panel] { return outcomeMessage(panel); }, outcomeMessage(outcome), false};
    }
    }
    Q_UNREACHABLE();
}

} // namespace Vorquell
