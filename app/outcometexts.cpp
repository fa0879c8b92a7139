#include "app/outcometexts.h"

#include "tools/words/outcomewords.h"

#include <QCoreApplication>

namespace Vorquell {

namespace {

// The record builder's rejections stand in the outcome's context of the translation.
QString inWindowLanguage(const QString& rejection)
{
    return QCoreApplication::translate("Vorquell::WriteOutcome", rejection.toUtf8().constData());
}

} // namespace

OutcomeTexts outcomeTexts(const WriteReport& report)
{
    if (report.closing())
        return {};
    // A write that failed before the writer took the frame leaves panel 3 as it was; a lost port
    // shows the failure of the wait it was in.
    switch (report.stage) {
    case WriteStage::Checking:
        return {std::nullopt, inWindowLanguage(report.rejection), false};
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
