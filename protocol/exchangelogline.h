// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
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

// Received bytes as a log line's data: their hex, and after the bytes kept, how many more came
// and were left out ("06 06 ... (+123 bytes left out)"); without any left out, the hex alone.
QString receivedLogText(const QByteArray& kept, qint64 leftOut);

// Reads one line as the log writes it (a trailing CR or LF is allowed); anything else is no line.
std::optional<ExchangeLogLine> parseExchangeLogLine(const QString& line);

} // namespace Vorquell
