#include "configdecoder.h"
#include "loglisting.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

const char* const HelpText = R"(Usage: vorquell-decode-frame [HEX...]
       vorquell-decode-frame --log FILE

Prints, in plain words, the master-card configuration that a write frame (26 bytes) or a
bare configuration record (21 bytes) carries, with the frame's start, command, length, end
and checksum checked. The hex text is taken as the log shows it: digit pairs spaced or not,
the key and password digits masked with '*', or the whole log line. The arguments are joined
into one text; without arguments every non-empty line of standard input is decoded on its
own. Unlike the log and the writer simulator, this shows the card key and the password when
the text holds them.

With --log, lists every write attempt of the exchange log FILE instead, one line each: the
time of the write's probe, the outcome as far as the log shows it (written, write-failed,
unknown-result, no-start-byte, no-result, probe-failed) with the writer's result code, and the
configuration sent. A probe without the answer 06 is listed as probe-failed, since the log
cannot tell a write's probe from a port search's. Exit status 0 when listed, 2 when the file
cannot be read or holds no log line.

Exit status: 0 decoded, and a frame is correct as far as can be checked (masked digits keep
the checksum from being checked); 1 decoded, but the frame has a fault; 2 the text is
neither a frame nor a record.

Examples:
  vorquell-decode-frame AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03
  grep AA2015 201612151030.Log | vorquell-decode-frame
  vorquell-decode-frame --log 201612151030.Log
)";

enum Status
{
    Decoded = 0,
    Faulty = 1,
    Unreadable = 2
};

void printLine(FILE* stream, const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

Status decode(const QString& text)
{
    const ConfigTextResult parsed = ParseConfigText(text);
    if (!parsed.ok()) {
        printLine(stderr, QStringLiteral("vorquell-decode-frame: cannot decode: ") + parsed.error);
        return Unreadable;
    }
    for (const QString& line : DescribeConfigImage(parsed.image))
        printLine(stdout, line);
    return ConfigImageFaults(parsed.image).isEmpty() ? Decoded : Faulty;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        std::fputs(HelpText, stdout);
        return Decoded;
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--log")) {
        if (args.size() != 2) {
            printLine(stderr, QStringLiteral("vorquell-decode-frame: --log wants one FILE; see --help"));
            return Unreadable;
        }
        return Vorquell::ListLogWriteAttempts(QStringLiteral("vorquell-decode-frame"), args.at(1));
    }
    if (!args.isEmpty())
        return decode(args.join(QLatin1Char(' ')));

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
        printLine(stderr, QStringLiteral("vorquell-decode-frame: cannot read standard input"));
        return Unreadable;
    }
    QStringList texts;
    while (!input.atEnd()) {
        const QString line = QString::fromLocal8Bit(input.readLine()).trimmed();
        if (!line.isEmpty())
            texts << line;
    }
    if (texts.isEmpty())
        return decode(QString());

    int worst = Decoded;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.size() > 1)
            printLine(stdout, QStringLiteral("%1== line %2 ==").arg(i > 0 ? "\n" : "").arg(i + 1));
        worst = std::max(worst, int(decode(texts[i])));
    }
    return worst;
}
