#include "tools/loglisting.h"

#include "protocol/exchangelogline.h"
#include "protocol/writeattempts.h"
#include "system/fileaccess.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace Vorquell {

int listLogWriteAttempts(const QString& program, const QString& path)
{
    const auto fail = [&](const QString& message) {
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(program), qPrintable(path), qPrintable(message));
        return 2;
    };
    // A log given by a link is read where the link leads.
    const OpenedFile file = openRegularFile(path, {FileAccess::Read, true, -1});
    switch (file.error.fault) {
    case FileFault::None:
        break;
    case FileFault::Directory:
        return fail(QStringLiteral("file to open is a directory"));
    case FileFault::NotRegular:
        return fail(QStringLiteral("not a regular file"));
    default:
        return fail(systemErrorText(file.error.code));
    }
    const ReadResult read = readAtMost(file.descriptor.get(), std::numeric_limits<qint64>::max());
    if (read.error != 0)
        return fail(systemErrorText(read.error));
    // Log lines are plain ASCII; Latin-1 keeps any other byte one character.
    const QStringList lines = QString::fromLatin1(read.bytes).split(QLatin1Char('\n'));
    if (std::none_of(lines.begin(), lines.end(),
                     [](const QString& line) { return parseExchangeLogLine(line).has_value(); }))
        return fail(QStringLiteral("no exchange log line (\"hh:mm:ss zzz;Sendhex ; DATA;\") in it"));
    for (const WriteAttempt& attempt : findWriteAttempts(lines))
        std::printf("%s\n", describeWriteAttempt(attempt).toLocal8Bit().constData());
    return 0;
}

} // namespace Vorquell
