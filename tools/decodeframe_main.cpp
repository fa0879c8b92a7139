// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/profilerecord.h"
#include "protocol/cardoutcome.h"
#include "protocol/configdecoder.h"
#include "protocol/protocolconstants.h"
#include "tools/commandline.h"
#include "tools/loglisting.h"
#include "tools/words/configwords.h"
#include "tools/words/environmentwords.h"
#include "tools/words/protocolwords.h"
#include "tools/words/recordwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace Vorquell {

namespace {

// main fills the four placeholders in a single arg() call, so a % inside an inserted text is not
// taken for a placeholder. %4 stands at the start of its line because logOutcomesHelp brings its
// own indent.
const char* const HelpText = R"(Usage: vorquell-decode-frame [--profile] [HEX...]
       vorquell-decode-frame --log FILE...

Prints, in plain words, the master-card configuration that a write frame (%1 bytes) or a
bare configuration record (%2 bytes) carries, with the frame's start, command, length, end
and checksum checked. The hex text is taken as the log shows it: digit pairs spaced or not,
the key, password and checksum digits masked with '*', or the whole log line. The arguments
are joined into one text; without arguments every non-empty line of standard input is
decoded on its own. Unlike the log and the writer simulator, this shows the card key and the
password when the text holds them.

Options:
  --profile   Print instead the profile that makes the same card again, for
              Form_Com_Prg --profile FILE. It never holds a [secrets] group: give the card
              key and the password in an owner-only file of their own (--secrets FILE).
              A frame with a fault gives no profile.
  --log FILE...
%4
              06 is listed as probe-failed: the log cannot tell a write's probe from a port
              search's. Every further argument (or --log again) is one more log, each run's
              own file (YYYYMMDDhhmm.Log, YYYYMMDDhhmm_2.Log, ...), listed under a heading
              "== FILE ==" when there are several. Only a regular file is read, never one
              of /proc or /sys, a FIFO or a device; a line longer than %3 KB is reported and
              passed over. Exit status 0 when listed, 2 when a file cannot be read or holds
              no log line (the others are still listed).
  -h, --help  Print this help.
  --version   Print the program's version.

Exit status: 0 decoded, and a frame is correct as far as can be checked (the log masks the
checksum, and masked digits keep it from being checked); 1 decoded, but the frame has a
fault, or (--profile) no profile can make the record; 2 the text is neither a frame nor a
record, or bad options.

Examples:
  vorquell-decode-frame AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03
  grep AA2015 201612151030.Log | vorquell-decode-frame
  grep AA2015 201612151030.Log | tail -n 1 | vorquell-decode-frame --profile > site.ini
  vorquell-decode-frame --log 201612151030.Log
  vorquell-decode-frame --log 201612151030*.Log
)";

// The lines of --log that hold the outcomes, filled as their table has them; the rest of the
// option's text is wrapped by hand.
const char* const LogOutcomesHelp =
    R"(List instead every write attempt of each exchange log FILE, one line each: the time of
the write's probe, the outcome as far as the log shows it (%1) with the writer's result code,
and the configuration sent. A probe without the answer)";

// The outcomes a log listing shows, probe-failed last, as the help goes on to explain it.
QString logOutcomesHelp()
{
    // Taken from the table of outcomes, so the help follows it. Probe-failed is skipped in the
    // loop and added once at the end, which puts it last wherever the table has it.
    QStringList names;
    for (const CardOutcomeRow& row : cardOutcomes()) {
        if (row.logged && row.outcome != CardOutcome::ProbeFailed)
            names << row.nameText();
    }
    names << cardOutcomeName(CardOutcome::ProbeFailed);
    // fillLines first turns the line breaks of LogOutcomesHelp into blanks and then wraps afresh
    // at 92 characters. The 14 blanks match the column of the other option texts in HelpText.
    return fillLines(QString::fromUtf8(LogOutcomesHelp).arg(names.join(QStringLiteral(", "))), 92,
                     QString(14, QLatin1Char(' ')));
}

// Ordered from good to bad, as main keeps the highest status of several lines with std::max.
// HelpText documents the numbers.
enum Status
{
    Decoded = ExitSuccess,
    Faulty = 1,
    Unreadable = ExitBadArguments
};

// The description is printed even for a frame with faults; those show in the exit status.
Status describe(const ConfigImage& image)
{
    for (const QString& line : describeConfigImage(image))
        printLine(stdout, line);
    return configImageFaults(image).isEmpty() ? Decoded : Faulty;
}

Status printProfile(const ConfigImage& image)
{
    // A damaged frame would make a different card than the one logged.
    const QList<FrameFault> faults = configImageFaults(image);
    // Errors go to standard error and nothing to standard output, so a redirect such as ">
    // site.ini" does not fill the file with a message.
    if (!faults.isEmpty()) {
        printError(QStringLiteral("the frame has a fault, no profile made: ") + frameFaultsText(faults));
        return Faulty;
    }
    const Result<Profile, RecordDecodeFault> made = profileFromRecord(image.record());
    if (!made.ok()) {
        printError(QStringLiteral("no profile makes this record: ") + recordFaultText(made.fault()));
        return Faulty;
    }
    std::fputs(profileText(*made, false).constData(), stdout);
    return Decoded;
}

// Text that cannot be read as a frame or record ends here with Unreadable. What either branch
// returns after that is Decoded or Faulty.
Status decode(const QString& text, bool profile)
{
    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(text);
    if (!parsed) {
        printError(QStringLiteral("cannot decode: ") + configTextFaultText(parsed.fault()));
        return Unreadable;
    }
    return profile ? printProfile(*parsed) : describe(*parsed);
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

// Tries help, version, --log, HEX arguments and standard input in that order, and the first that
// applies decides the run.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    setUpProgram("vorquell-decode-frame");
    if (const QString fault = argumentsNotTextFault(argc, argv); !fault.isEmpty()) {
        printError(fault);
        return ExitBadArguments;
    }
    QCommandLineParser parser;
    // The descriptions stay empty because --help prints HelpText instead of the text Qt would
    // build from them.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption profileOption(QStringLiteral("profile"), QString());
    const QCommandLineOption logOption(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, profileOption, logOption});
    // parse() leaves the error to this code, so the message has the program's usual form and the
    // status is the documented one.
    if (!parser.parse(app.arguments())) {
        // Qt's text ends in a full stop.
        printError(parser.errorText().chopped(parser.errorText().endsWith(QLatin1Char('.')) ? 1 : 0) +
                   QStringLiteral("; see --help"));
        return Unreadable;
    }
    if (parser.isSet(help)) {
        std::fputs(QString::fromUtf8(HelpText)
                       .arg(QString::number(Protocol::ConfigFrameSize),
                            QString::number(Protocol::ConfigRecordSize),
                            QString::number(MaxLogLineBytes / 1024), logOutcomesHelp())
                       .toUtf8()
                       .constData(),
                   stdout);
        return Decoded;
    }
    if (parser.isSet(version)) {
        printVersion();
        return Decoded;
    }
    const bool profile = parser.isSet(profileOption);
    const QStringList args = parser.positionalArguments();
    if (parser.isSet(logOption)) {
        // Refused rather than ignored, since a listing of write attempts is not a profile.
        if (profile) {
            printError(QStringLiteral("--log FILE takes no --profile; see --help"));
            return Unreadable;
        }
        // After --log every argument is a log, so "--log 202612151030*.Log" lists a minute's runs.
        return listLogWriteAttempts(QStringLiteral("vorquell-decode-frame"), parser.values(logOption) + args);
    }
    // A frame typed with blanks and no quotes arrives as several arguments, so AA 20 15 is joined
    // again into "AA 20 15". All arguments make one frame or record, never several.
    if (!args.isEmpty())
        return decode(args.join(QLatin1Char(' ')), profile);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
        printError(QStringLiteral("cannot read standard input"));
        return Unreadable;
    }
    // All lines are read before the first is decoded, because the headings below depend on whether
    // there is more than one.
    QStringList texts;
    while (!input.atEnd()) {
        const QString line = QString::fromLocal8Bit(input.readLine()).trimmed();
        if (!line.isEmpty())
            texts << line;
    }
    // Empty input still goes through decode, so its message and exit status come from the same
    // place as for any other text.
    if (texts.isEmpty())
        return decode(QString(), profile);

    // A bad line does not stop the ones after it, and the worst status wins: 0, 2 and 1 give 2.
    int worst = Decoded;
    // Headings count the non-empty lines, so a line that follows a blank one is numbered as if the
    // blank were not there. Each heading after the first has an empty line before it.
    for (int i = 0; i < texts.size(); ++i) {
        // As an INI comment, so the profiles of several lines still read as text a person can split.
        if (texts.size() > 1)
            printLine(
                stdout,
                QStringLiteral("%1%2== line %3 ==").arg(i > 0 ? "\n" : "", profile ? "; " : "").arg(i + 1));
        worst = std::max(worst, int(decode(texts[i], profile)));
    }
    return worst;
}
