/*
 * Turns the report of one card write into what the user and the issuance record get to see.
 * cardOutcomeOf() comes first and reduces the report to a single outcome, or to none when there is
 * nothing to record. That outcome then selects the message text, and cardAttemptEntry() stores its
 * name with the card number, result byte and time. The functions share no state.
 */
#include "cardoutcome.h"

namespace Vorquell {

QString cardOutcomeName(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Written:
        return QStringLiteral("written");
    case CardOutcome::WriteFailed:
        return QStringLiteral("write-failed");
    case CardOutcome::UnknownResult:
        return QStringLiteral("unknown-result");
    case CardOutcome::ProbeFailed:
        return QStringLiteral("probe-failed");
    case CardOutcome::NoStartByte:
        return QStringLiteral("no-start-byte");
    case CardOutcome::NoResult:
        return QStringLiteral("no-result");
    case CardOutcome::PortLost:
        // Leaves the switch for the final return, so every path returns a name.
        break;
    }
    return QStringLiteral("port-lost");
}

QString cardOutcomeMessage(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Written:
        return QStringLiteral("生成母卡执行成功");
    case CardOutcome::UnknownResult:
        return QStringLiteral("生成母卡执行失败error");
    default:
        break;
    }
    return QStringLiteral("生成母卡执行失败");
}

std::optional<CardOutcome> cardOutcomeOf(const WriteReport& report)
{
    switch (report.outcome) {
    // Tested before the lost port, so a rejected or closing write gives no outcome even if the
    // port went away too.
    case WriteOutcome::Rejected:
    case WriteOutcome::Closing:
        return std::nullopt;
    default:
        break;
    }
    // A lost port outranks the write's own outcome: even a report saying Written becomes PortLost.
    if (report.portLost)
        return CardOutcome::PortLost;
    switch (report.outcome) {
    case WriteOutcome::Written:
        return CardOutcome::Written;
    case WriteOutcome::WriteFailed:
        return CardOutcome::WriteFailed;
    case WriteOutcome::UnknownResult:
        return CardOutcome::UnknownResult;
    case WriteOutcome::NoStartByte:
        return CardOutcome::NoStartByte;
    case WriteOutcome::NoResult:
        return CardOutcome::NoResult;
    default:
        break;
    }
    // Whatever is not named above counts as a failed probe, including any value later added to
    // WriteOutcome.
    return CardOutcome::ProbeFailed;
}

IssuanceEntry cardAttemptEntry(int card, CardOutcome outcome, std::optional<quint8> result)
{
    IssuanceEntry entry;
    entry.card = card;
    entry.outcome = cardOutcomeName(outcome);
    // Two upper-case digits, with the leading zero kept: 0x0A is stored as "0A".
    if (result)
        entry.result = QString::fromLatin1(QByteArray(1, char(*result)).toHex().toUpper());
    entry.time = QDateTime::currentDateTime();
    return entry;
}

} // namespace Vorquell
