#pragma once

#include <QString>
#include <optional>

namespace Vorquell {

// The direction words of the exchange log, each ending in one blank.
inline const QString LogSendDirection = QStringLiteral("Sendhex ");
inline const QString LogReceiveDirection = QStringLiteral("Recevhex ");

// One line of the exchange log: "hh:mm:ss zzz;Sendhex ; DATA;" or the same with "Recevhex ".
struct ExchangeLogLine
{
    QString time; // "hh:mm:ss zzz"
    bool sent = false;
    QString data;
};

// Reads one line as the log writes it (a trailing CR or LF is allowed); anything else is no line.
std::optional<ExchangeLogLine> parseExchangeLogLine(const QString& line);

} // namespace Vorquell
