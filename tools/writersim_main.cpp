// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/hexcodec.h"
#include "system/fileaccess.h"
#include "system/pseudoterminal.h"
#include "system/shutdownrequest.h"
#include "system/signalpipe.h"
#include "system/symboliclink.h"
#include "tools/commandline.h"
#include "tools/simulatedwriter.h"
#include "tools/words/environmentwords.h"
#include "tools/words/readerwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace Vorquell {

namespace {

// Plays the card writer on a pseudo-terminal and prints what happens until a signal stops it.
// parseArguments fills SimOptions with the help of small parsers that return either a value or a
// message to print. run() then opens the terminal, prints its serial end, listens for signals,
// makes the link if asked to, and lets a SimulatedWriter answer from the event loop, its events
// printed by connected lambdas. The order in run() matters: signals are heard before the link
// exists, and the writer is gone before the link is removed.
const char* const HelpText = R"(Usage: vorquell-writer-sim [options]

Stands in for the card writer on a pseudo-terminal, so that the master-card program can be
tried out, and operators trained, without the device. The first line printed is the path of
the serial end to open; after it comes one line for each thing that happens on the line.
The card key and the password are never printed. A program that ends with the line open
without closing it (killed, say) leaves it shut to others; the simulator opens it again for
the next program and says so ("line released").

The simulated writer answers the probe 02 with 06. After a configuration frame it prints the
configuration, sends its start byte 02, waits up to %1 ms for the program's 06 and replies
with five bytes: 02, the result (00 card written, FF bad frame), 20 (the command answered),
the XOR of those three, and 03. So a good frame gets 02 00 20 22 03 and a bad one
02 FF 20 DD 03. A frame that stops in the middle for 1 s is dropped.

Options:
  --link PATH        Also make PATH a symbolic link to the serial end, and remove it again
                     when the simulator stops (Ctrl+C, kill, or its terminal closed). A link
                     left there by a simulator that is gone (its device no longer exists) is
                     replaced; a link to a device that exists is not, as it may lead to another
                     program's terminal, unless --force is given. Anything else at PATH is never
                     replaced.
  --force            Replace a link at the --link PATH whatever device it leads to.
  --baud N           Pace the line as an 8N1 line of N baud would, 10 bits a byte, both ways:
                     replies leave byte by byte, and a frame is judged only once its last byte
                     would be through (a 26-byte frame takes 27 ms at 9600). Without it the
                     bytes go as fast as the pseudo-terminal takes them.
  --silent           Never answer anything: the program sees a writer that is not there.
  --probe-reply HEX  Answer the probe with these bytes instead of 06, for example 15, or
                     "06 06" (the program wants exactly one 06).
  --start-delay MS   Wait MS milliseconds before sending the start byte; after %1 ms the
                     program has given up.
  --split-reply MS   Send the reply in two pieces, the first two bytes and, MS milliseconds
                     later, the other three.
  --short-reply      Send only the first four bytes of the reply; the program needs five.
  --result HEX       Answer a good frame with this result code instead of 00, for example
                     FF (the program reports a failed write) or 01 (an unexpected code).
  --uid HEX          After each card written, print what a reader configured by that card
                     sends for a card with this 4-byte serial number (as read from the card),
                     under the conventions of vorquell-card-number.
  -h, --help         Show this text.
  -v, --version      Show the version.

Exit status: 0 when stopped by a signal (SIGINT, SIGTERM, SIGHUP), 2 on a bad option or when
the pseudo-terminal or the link cannot be made or the link's place is taken.

Example, with the program in build/bin; it finds port COMn through an entry named COMn in
its own directory:
  build/bin/vorquell-writer-sim --link build/bin/COM1 &
  build/bin/Form_Com_Prg
then choose COM1 (or AUTO) and open the port. Stop the simulator with Ctrl+C, or kill its
process; the link goes with it.
)";

void printLine(const QString& line)
{
    // The qualified name is needed: inside this namespace a plain printLine finds the one-argument
    // function and the search stops there.
    Vorquell::printLine(stdout, line);
}

// What went wrong, in the words the simulator prints.
template <typename T> using Checked = Result<T, QString>;

// Drops the blanks before parsing, so "06 06" is read as 0606 and gives two bytes. The message
// shows the value as it was typed.
Checked<QByteArray> hexOption(const QString& name, const QString& value)
{
    const Result<StrictHex, HexFault> hex = parseStrictHex(QString(value).remove(QLatin1Char(' ')));
    if (!hex)
        return failure(QStringLiteral("--%1 wants hex digit pairs, not '%2'").arg(name, value));
    return hex->bytes;
}

// Takes both ends of the range, from no wait at all to 600000 ms, which is ten minutes. Text that
// is not a number, or one too large for an int, leaves ok false.
Checked<std::chrono::milliseconds> msOption(const QString& name, const QString& value)
{
    bool ok = false;
    const int ms = value.toInt(&ok);
    if (!ok || ms < 0 || ms > 600000)
        return failure(QStringLiteral("--%1 wants milliseconds from 0 to 600000, not '%2'").arg(name, value));
    return std::chrono::milliseconds(ms);
}

// Both limits are themselves accepted: 50 passes and 49 is refused.
Checked<int> baudOption(const QString& value)
{
    bool ok = false;
    const int baud = value.toInt(&ok);
    if (!ok || baud < 50 || baud > 4000000)
        return failure(QStringLiteral("--baud wants a speed from 50 to 4000000, not '%1'").arg(value));
    return baud;
}

// What parseArguments hands to run(), already checked, except that the link's place is looked at
// only when the link is made.
struct SimOptions
{
    WriterBehaviour behaviour;
    QByteArray serialNumber; // --uid: what a reader would send for this card is said after each
    // Unset without --link, and run() then neither makes nor removes anything.
    std::optional<QString> linkPath;
    // Read only where the link is made, so --force without --link changes nothing.
    bool force = false;
};

// The writer's behaviour from the options that shape it.
Checked<WriterBehaviour> readBehaviour(const QCommandLineParser& parser)
{
    // Starts from the defaults of WriterBehaviour; an option that was not given leaves its member
    // as it is. The first bad value ends the reading with its message.
    WriterBehaviour behaviour;
    behaviour.silent = parser.isSet(QStringLiteral("silent"));
    behaviour.shortReply = parser.isSet(QStringLiteral("short-reply"));
    if (parser.isSet(QStringLiteral("probe-reply"))) {
        const Checked<QByteArray> reply =
            hexOption("probe-reply", parser.value(QStringLiteral("probe-reply")));
        if (!reply.ok())
            return failure(reply.fault());
        behaviour.probeReply = reply.value();
    }
    if (parser.isSet(QStringLiteral("start-delay"))) {
        const Checked<std::chrono::milliseconds> delay =
            msOption("start-delay", parser.value(QStringLiteral("start-delay")));
        if (!delay.ok())
            return failure(delay.fault());
        behaviour.startDelay = delay.value();
    }
    if (parser.isSet(QStringLiteral("split-reply"))) {
        const Checked<std::chrono::milliseconds> gap =
            msOption("split-reply", parser.value(QStringLiteral("split-reply")));
        if (!gap.ok())
            return failure(gap.fault());
        behaviour.splitReplyGap = gap.value();
    }
    if (parser.isSet(QStringLiteral("result"))) {
        const QString value = parser.value(QStringLiteral("result"));
        const Checked<QByteArray> code = hexOption("result", value);
        if (!code.ok())
            return failure(code.fault());
        // hexOption takes any number of bytes, so the length is checked here: FF passes, FF 01 is
        // two bytes and is refused.
        if (code->size() != 1)
            return failure(QStringLiteral("--result wants one byte, not '%1'").arg(value));
        // at() gives a char, which may be signed; the cast keeps FF as 255 and not -1.
        behaviour.goodResult = static_cast<quint8>(code->at(0));
    }
    if (parser.isSet(QStringLiteral("baud"))) {
        const Checked<int> baud = baudOption(parser.value(QStringLiteral("baud")));
        if (!baud.ok())
            return failure(baud.fault());
        behaviour.baud = baud.value();
    }
    return behaviour;
}

Parsed<SimOptions> parseArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    // The descriptions are empty here and below because --help prints HelpText and not the
    // parser's own text. A new option has to be described there by hand.
    const QCommandLineOption help({"h", "help"}, "");
    const QCommandLineOption version({"v", "version"}, "");
    parser.addOptions({help,
                       version,
                       {"link", "", "PATH"},
                       {"force", ""},
                       {"baud", "", "N"},
                       {"silent", ""},
                       {"probe-reply", "", "HEX"},
                       {"start-delay", "", "MS"},
                       {"split-reply", "", "MS"},
                       {"short-reply", ""},
                       {"result", "", "HEX"},
                       {"uid", "", "HEX"}});
    // Fails on an unknown option or a missing value. Whether a value makes sense is judged later,
    // in readBehaviour and below.
    if (!parser.parse(arguments))
        return badArguments<SimOptions>(parser.errorText() + QStringLiteral("; see --help"));
    if (!parser.positionalArguments().isEmpty())
        return badArguments<SimOptions>(
            QStringLiteral("unexpected argument '%1'; see --help").arg(parser.positionalArguments().first()));
    // Comes after the check for stray arguments, so --help beside one ends as a bad argument.
    if (parser.isSet(help)) {
        // One arg() call fills both places of %1 with the same limit, taken from SimulatedWriter
        // so that the text keeps step with the code.
        std::fputs(QString::fromUtf8(HelpText).arg(SimulatedWriter::AckLimit.count()).toUtf8().constData(),
                   stdout);
        return Parsed<SimOptions>::exit(ExitSuccess);
    }
    if (parser.isSet(version)) {
        printVersion();
        return Parsed<SimOptions>::exit(ExitSuccess);
    }

    SimOptions options;
    const Checked<WriterBehaviour> behaviour = readBehaviour(parser);
    // The option parsers have already worded the fault, so it is passed on as it is.
    if (!behaviour.ok())
        return badArguments<SimOptions>(behaviour.fault());
    options.behaviour = behaviour.value();
    if (parser.isSet(QStringLiteral("uid"))) {
        const QString value = parser.value(QStringLiteral("uid"));
        const Checked<QByteArray> serialNumber = hexOption("uid", value);
        if (!serialNumber.ok())
            return badArguments<SimOptions>(serialNumber.fault());
        // Exactly 4 bytes, that is eight hex digits: 04A1B2C3 passes, while a 7-byte number is
        // refused.
        if (serialNumber->size() != SerialNumberBytes)
            return badArguments<SimOptions>(
                QStringLiteral("--uid wants the 4 bytes of a serial number, not '%1'").arg(value));
        options.serialNumber = serialNumber.value();
    }
    if (parser.isSet(QStringLiteral("link")))
        options.linkPath = parser.value(QStringLiteral("link"));
    options.force = parser.isSet(QStringLiteral("force"));
    return options;
}

// Only a symbolic link may be replaced: a file there is somebody's data. A link to a device
// that exists may be how another program reaches its terminal: a pty number is soon given out
// again, so even a link to /dev/pts is not known to be one of ours.
Checked<void> makeLink(const QString& path, const QString& target, bool force)
{
    // Looks at the place first and decides from that. The three tests that follow must keep their
    // order, as each relies on what the one before ruled out.
    const Result<LinkPlace, SystemError> place = lookAtLinkPlace(path);
    if (!place.ok())
        return failure(QStringLiteral("%1: %2").arg(path, place.fault().text()));
    // Tested before force is looked at, so --force cannot bring about the loss of a file.
    if (place.value() == LinkPlace::NotALink)
        return failure(
            QStringLiteral("%1: exists and is not a symbolic link; not replaced, not even with --force")
                .arg(path));
    // The message names where the link leads, so that the user can judge whether --force is right.
    if (place.value() == LinkPlace::LiveLink && !force)
        return failure(QStringLiteral("%1: links to %2, which exists and may be another program's device; "
                                      "not replaced (use --force to replace it)")
                           .arg(path, symbolicLinkTarget(path)));
    // What is left and not free is a link that may go: one to a device that is gone, or a live one
    // with --force. It is removed before the new one is made under the same name.
    if (place.value() != LinkPlace::Free) {
        if (const Result<void, SystemError> removed = removeName(path); !removed.ok())
            return failure(
                QStringLiteral("%1: cannot remove the old link: %2").arg(path, removed.fault().text()));
    }
    if (const Result<void, SystemError> made = makeSymbolicLink(target, path); !made.ok())
        return failure(QStringLiteral("%1: cannot make the link: %2").arg(path, made.fault().text()));
    return {};
}

// Leaves the link alone if somebody has pointed it elsewhere meanwhile.
void removeLink(const QString& path, const QString& target)
{
    // The target is this run's own serial end, so a link that a later simulator made at the same
    // path stays. The result of the removal is dropped, as the program is ending anyway.
    if (symbolicLinkTarget(path) == target)
        (void)removeName(path);
}

// Stops the event loop on SIGINT, SIGTERM and SIGHUP, heard for as long as the application lives.
Checked<void> stopOnSignals(QCoreApplication& app)
{
    // Owned by the application as its child, so it outlives this function and goes on hearing
    // signals.
    auto* stop = new ShutdownRequest(&app);
    if (const Result<void, SystemError> listening = stop->listening(); !listening.ok())
        return failure(QStringLiteral("cannot make the signal pipe: ") + listening.fault().text());
    // A reader of the output that goes away should not end the simulator before it has removed its
    // link.
    ignoreBrokenPipes();
    // quit() makes exec() in run() return, so the clean-up after the event loop is done as on any
    // other end.
    QObject::connect(stop, &ShutdownRequest::delivered, &app, &QCoreApplication::quit);
    return {};
}

// Plays the writer on a new pseudo-terminal until a signal stops it.
int run(QCoreApplication& app, const SimOptions& options)
{
    // Declared before the writer and so destroyed after it: the writer works on this line's device
    // end.
    PseudoTerminal line;
    if (!line.isValid()) {
        printError(QStringLiteral("cannot open a pseudo-terminal: ") + line.error().text());
        return ExitBadArguments;
    }
    const QString slavePath = line.serialEnd();
    // Has to be the first line printed, as the help promises; a script can read the path from
    // there.
    printLine(slavePath);
    // Set before the event loop starts, so that no release goes unsaid.
    line.onHoldReleased([] { printLine(QStringLiteral("line released: its program ended holding it")); });

    // Before the link exists, so that no signal can leave it behind.
    if (const Checked<void> listening = stopOnSignals(app); !listening.ok()) {
        printError(listening.fault());
        return ExitBadArguments;
    }
    if (options.linkPath) {
        // On failure run() ends with no link of its own in place, so there is nothing to take
        // away.
        if (const Checked<void> made = makeLink(*options.linkPath, slavePath, options.force); !made.ok()) {
            printError(made.fault());
            return ExitBadArguments;
        }
        printLine(QStringLiteral("link %1 -> %2").arg(*options.linkPath, slavePath));
    }

    int status = ExitSuccess;
    {
        // The line holds its serial end open too, so it stays up while the program opens and closes it.
        SimulatedWriter writer(line.deviceEnd(), options.behaviour);
        // The lambda captures nothing, and the connection ends with the writer at the close of
        // this block.
        QObject::connect(&writer, &SimulatedWriter::event, [](const QString& event) { printLine(event); });
        // Empty means that --uid was not given; parseArguments lets no other length than 4 bytes
        // through.
        if (!options.serialNumber.isEmpty()) {
            // The serial number is copied into the lambda, and each card written is told with the
            // record it carries.
            QObject::connect(&writer, &SimulatedWriter::cardWritten,
                             [serialNumber = options.serialNumber](const QByteArray& record) {
                                 printLine(serialNumberOutputLine(record, serialNumber));
                             });
        }
        // Returns once a signal has led to quit(), which gives 0, the status the help names for a
        // stop by signal.
        status = app.exec();
    }

    // The writer is already destroyed here, while the line is still open. The path is compared
    // with the one the link was made for.
    if (options.linkPath)
        removeLink(*options.linkPath, slavePath);
    printLine(QStringLiteral("stopped"));
    return status;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    setUpProgram("vorquell-writer-sim");
    // Comes before the parser, which works on the arguments as QStrings and not on the raw argv.
    if (const QString fault = argumentsNotTextFault(argc, argv); !fault.isEmpty()) {
        printError(fault);
        return ExitBadArguments;
    }
    const Parsed<SimOptions> parsed = parseArguments(app.arguments());
    // run() needs the application itself, to hang the signal listener on it and to run its event
    // loop.
    return parsed.runs() ? run(app, parsed.options()) : parsed.exitStatus();
}
