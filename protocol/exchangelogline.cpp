// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/exchangelogline.h"

#include "protocol/hexcodec.h"

#include <QRegularExpression>

namespace Vorquell {

// Turns received bytes into the data text of an exchange log line, and splits a logged line back
// into its time, direction and data.
QString receivedLogText(const QByteArray& kept, qint64 leftOut)
{
    const QString hex = BytesToHex(kept);
    if (leftOut == 0)
        return hex;
    return hex + QStringLiteral(" ... (+%1 bytes left out)").arg(leftOut);
}

std::optional<ExchangeLogLine> parseExchangeLogLine(const QString& line)
{
    // The data group is greedy, so a semicolon inside the data stays in it and only the last one
    // closes the line.
    static const QRegularExpression form(
        QStringLiteral("\\A(\\d\\d:\\d\\d:\\d\\d \\d\\d\\d);(%1|%2); (.*);\\r?\\n?\\z")
            .arg(QRegularExpression::escape(LogSendDirection),
                 QRegularExpression::escape(LogReceiveDirection)));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return ExchangeLogLine{match.captured(1), match.captured(2) == LogSendDirection, match.captured(3)};
}

} // namespace Vorquell
