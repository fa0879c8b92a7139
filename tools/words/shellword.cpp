// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/shellword.h"

#include <QRegularExpression>

namespace Vorquell {

// Makes a path one word of a POSIX shell command: a plain one passes unchanged, others, the empty
// path too, go in single quotes.
QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_./:+@%=,-]+\\z"));
    if (plain.match(path).hasMatch())
        return path;
    // A quote inside closes the quoting, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

} // namespace Vorquell
