#include "protocol/hexcodec.h"
#include "system/fileaccess.h"
#include "system/pseudoterminal.h"
#include "system/shutdownrequest.h"
#include "system/symboliclink.h"
#include "tools/commandline.h"
#include "tools/simulatedwriter.h"
#include "tools/words/readerwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace Vorquell {

namespace {

const char* const HelpText = R"(Usage: vorquell-writer-sim [options]

Stands in for the card writer on a pseudo-terminal, so that the master-card program can be
tried out, and operators trained, without the device. The first line printed is the path of
the serial end to open; after it comes one line for each thing that happens on the line.
The card key and the password are never printed.

The simulated writer answers the probe 02 with 06. After a configuration frame it prints the
configuration, sends its start byte 02, waits up to 1500 ms for the program's 06 and replies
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
  --start-delay MS   Wait MS milliseconds before sending the start byte; after 1500 ms the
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
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "vorquell-writer-sim: %s\n", message.toLocal8Bit().constData());
    std::exit(2);
}

QByteArray hexOption(const QString& name, const QString& value)
{
    const StrictHex hex = parseStrictHex(QString(value).remove(QLatin1Char(' ')));
    if (!hex.ok())
        fail(QStringLiteral("--%1 wants hex digit pairs, not '%2'").arg(name, value));
    return hex.bytes;
}

std::chrono::milliseconds msOption(const QString& name, const QString& value)
{
    bool ok = false;
    const int ms = value.toInt(&ok);
    if (!ok || ms < 0 || ms > 600000)
        fail(QStringLiteral("--%1 wants milliseconds from 0 to 600000, not '%2'").arg(name, value));
    return std::chrono::milliseconds(ms);
}

// Only a symbolic link may be replaced: a file there is somebody's data. A link to a device
// that exists may be how another program reaches its terminal: a pty number is soon given out
// again, so even a link to /dev/pts is not known to be one of ours.
void makeLink(const QString& path, const QString& target, bool force)
{
    const Result<LinkPlace, int> place = lookAtLinkPlace(path);
    if (!place.ok())
        fail(QStringLiteral("%1: %2").arg(path, systemErrorText(place.fault())));
    if (place.value() == LinkPlace::NotALink)
        fail(QStringLiteral("%1: exists and is not a symbolic link; not replaced, not even with --force")
                 .arg(path));
    if (place.value() == LinkPlace::LiveLink && !force)
        fail(QStringLiteral("%1: links to %2, which exists and may be another program's device; "
                            "not replaced (use --force to replace it)")
                 .arg(path, symbolicLinkTarget(path)));
    if (place.value() != LinkPlace::Free) {
        if (const Result<void, int> removed = removeName(path); !removed.ok())
            fail(QStringLiteral("%1: cannot remove the old link: %2")
                     .arg(path, systemErrorText(removed.fault())));
    }
    if (const Result<void, int> made = makeSymbolicLink(target, path); !made.ok())
        fail(QStringLiteral("%1: cannot make the link: %2").arg(path, systemErrorText(made.fault())));
}

// Leaves the link alone if somebody has pointed it elsewhere meanwhile.
void removeLink(const QString& path, const QString& target)
{
    if (symbolicLinkTarget(path) == target)
        (void)removeName(path);
}

int baudOption(const QString& value)
{
    bool ok = false;
    const int baud = value.toInt(&ok);
    if (!ok || baud < 50 || baud > 4000000)
        fail(QStringLiteral("--baud wants a speed from 50 to 4000000, not '%1'").arg(value));
    return baud;
}

// Stops the event loop on SIGINT, SIGTERM and SIGHUP, heard for as long as the application lives.
void stopOnSignals(QCoreApplication& app)
{
    auto* stop = new ShutdownRequest(ShutdownRequest::Sources::SessionAndInterrupt, &app);
    if (!stop->error().isEmpty())
        fail(QStringLiteral("cannot make the signal pipe: ") + stop->error());
    std::signal(SIGPIPE, SIG_IGN);
    QObject::connect(stop, &ShutdownRequest::delivered, &app, &QCoreApplication::quit);
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Vorquell::setUpProgram("vorquell-writer-sim");
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "");
    const QCommandLineOption version({"v", "version"}, "");
    const QCommandLineOption link("link", "", "PATH");
    const QCommandLineOption force("force", "");
    const QCommandLineOption baud("baud", "", "N");
    const QCommandLineOption silent("silent", "");
    const QCommandLineOption probeReply("probe-reply", "", "HEX");
    const QCommandLineOption startDelay("start-delay", "", "MS");
    const QCommandLineOption splitReply("split-reply", "", "MS");
    const QCommandLineOption shortReply("short-reply", "");
    const QCommandLineOption result("result", "", "HEX");
    const QCommandLineOption uid("uid", "", "HEX");
    parser.addOptions({help, version, link, force, baud, silent, probeReply, startDelay, splitReply,
                       shortReply, result, uid});
    if (!parser.parse(app.arguments()))
        fail(parser.errorText() + QStringLiteral("; see --help"));
    if (!parser.positionalArguments().isEmpty())
        fail(
            QStringLiteral("unexpected argument '%1'; see --help").arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        Vorquell::printVersion();
        return 0;
    }

    WriterBehaviour behaviour;
    behaviour.silent = parser.isSet(silent);
    behaviour.shortReply = parser.isSet(shortReply);
    if (parser.isSet(probeReply))
        behaviour.probeReply = hexOption(probeReply.names().first(), parser.value(probeReply));
    if (parser.isSet(startDelay))
        behaviour.startDelay = msOption(startDelay.names().first(), parser.value(startDelay));
    if (parser.isSet(splitReply))
        behaviour.splitReplyGap = msOption(splitReply.names().first(), parser.value(splitReply));
    if (parser.isSet(result)) {
        const QByteArray code = hexOption(result.names().first(), parser.value(result));
        if (code.size() != 1)
            fail(QStringLiteral("--result wants one byte, not '%1'").arg(parser.value(result)));
        behaviour.goodResult = static_cast<quint8>(code.at(0));
    }
    if (parser.isSet(baud))
        behaviour.baud = baudOption(parser.value(baud));
    const QByteArray serialNumber =
        parser.isSet(uid) ? hexOption(uid.names().first(), parser.value(uid)) : QByteArray();
    if (parser.isSet(uid) && serialNumber.size() != Vorquell::SerialNumberBytes)
        fail(QStringLiteral("--uid wants the 4 bytes of a serial number, not '%1'").arg(parser.value(uid)));

    Vorquell::PseudoTerminal line;
    if (!line.isValid())
        fail(QStringLiteral("cannot open a pseudo-terminal: ") + Vorquell::systemErrorText(line.error()));
    const QString slavePath = line.serialEnd();
    printLine(slavePath);

    // Before the link exists, so that no signal can leave it behind.
    stopOnSignals(app);
    const QString linkPath = parser.value(link);
    if (parser.isSet(link)) {
        makeLink(linkPath, slavePath, parser.isSet(force));
        printLine(QStringLiteral("link %1 -> %2").arg(linkPath, slavePath));
    }

    int status = 0;
    {
        // The line holds its serial end open too, so it stays up while the program opens and closes it.
        SimulatedWriter writer(line.deviceEnd(), behaviour);
        QObject::connect(&writer, &SimulatedWriter::event, [](const QString& line) { printLine(line); });
        if (!serialNumber.isEmpty()) {
            QObject::connect(&writer, &SimulatedWriter::cardWritten,
                             [&serialNumber](const QByteArray& record) {
                                 printLine(Vorquell::serialNumberOutputLine(record, serialNumber));
                             });
        }
        status = app.exec();
    }

    if (parser.isSet(link))
        removeLink(linkPath, slavePath);
    printLine(QStringLiteral("stopped"));
    return status;
}
