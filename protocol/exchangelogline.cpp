#include "protocol/exchangelogline.h"

#include <QRegularExpression>

namespace Vorquell {

std::optional<ExchangeLogLine> parseExchangeLogLine(const QString& line)
{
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
