#include "app/outcometexts.h"

#include "tools/words/configwords.h"

namespace Vorquell {

// The window's messages stay as they are here, for the headless writer's output; the window
// translates them where it shows them.
QString outcomeMessage(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Written:
        return QStringLiteral(QT_TRANSLATE_NOOP("Vorquell::WriteOutcome", "生成母卡执行成功"));
    case CardOutcome::UnknownResult:
        return QStringLiteral(QT_TRANSLATE_NOOP("Vorquell::WriteOutcome", "生成母卡执行失败error"));
    default:
        break;
    }
    return QStringLiteral(QT_TRANSLATE_NOOP("Vorquell::WriteOutcome", "生成母卡执行失败"));
}

QString outcomeLine(CardOutcome outcome)
{
    if (outcome == CardOutcome::NoResult)
        return QStringLiteral("结果未知，卡可能已写入");
    return outcomeMessage(outcome);
}

OutcomeTexts outcomeTexts(const WriteReport& report)
{
    if (report.rejected())
        return {QString(), rejectionText(*report.rejection), false};
    if (report.closing())
        return {};
    const QString message = outcomeMessage(*report.outcome);
    // A write that failed before the writer took the frame leaves panel 3 as it was; a lost port
    // shows the failure of the wait it was in.
    switch (report.stage) {
    case WriteStage::Probing:
        return {QString(), message, true};
    case WriteStage::AwaitingStartByte:
        return {QString(), message, false};
    default:
        break;
    }
    if (*report.outcome == CardOutcome::Written)
        return {message, message, false};
    return {outcomeMessage(CardOutcome::WriteFailed), message, false};
}

} // namespace Vorquell
