#include "protocol/cardoutcome.h"

#include "protocol/protocolconstants.h"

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
        break;
    }
    return QStringLiteral("port-lost");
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
