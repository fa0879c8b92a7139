#include "loglisting.h"

#include "exchangelogline.h"
#include "writeattempts.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace Vorquell {

int ListLogWriteAttempts(const QString& program, const QString& path)
{
    const auto fail = [&](const QString& message) {
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(program), qPrintable(path), qPrintable(message));
        return 2;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Log lines are plain ASCII; Latin-1 keeps any other byte one character.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (std::none_of(lines.begin(), lines.end(),
                     [](const QString& line) { return ParseExchangeLogLine(line).has_value(); }))
        return fail(QStringLiteral("no exchange log line (\"hh:mm:ss zzz;Sendhex ; DATA;\") in it"));
    for (const WriteAttempt& attempt : FindWriteAttempts(lines))
        std::printf("%s\n", DescribeWriteAttempt(attempt).toLocal8Bit().constData());
    return 0;
}

} // namespace Vorquell
