// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/userfolders.h"
#include "link/writerconnection.h"
#include "mastercard/builtinsecrets.h"
#include "mastercard/profile.h"
#include "mastercard/writersession.h"
#include "protocol/cardoutcome.h"
#include "protocol/configrecord.h"
#include "system/shutdownrequest.h"
#include "tools/cardprompt.h"
#include "tools/commandline.h"
#include "tools/words/configwords.h"
#include "tools/words/environmentwords.h"
#include "tools/words/issuancewords.h"
#include "tools/words/linkwords.h"
#include "tools/words/outcomewords.h"
#include "tools/words/portlisting.h"
#include "tools/words/portwords.h"
#include "tools/words/profilewords.h"
#include "tools/words/settingswords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace Vorquell {

namespace {

// Turns a command line into a batch of card writes and one exit status. parseArguments yields
// Options, readJob joins the profile with its key and password into a Job, and run() takes both
// through one WriterSession: check the record, recover earlier cards, find the writer, write the
// batch, settle the record. An optional status from findWriter or reportCard is empty when the run
// may go on, whereas an empty result from readJob or recoverEarlierCards ends it. One
// ShutdownRequest serves the port search, the batch and the final status.
const char* const Description =
    R"(Writes master cards through the card writer without the window: each card is the
window's write (the same bytes, waits and exchange log), configured by a profile.

Before each card, when standard input is a terminal and --no-prompt is not given, it asks
for the next card and waits for Enter (what was typed before the question is thrown away);
q or the end of input stops there. It stops at the first card not written unless
--keep-going is given. Ctrl+C, SIGTERM and SIGHUP let the card in progress finish and be
recorded, then stop.

%2

--list-ports lists COM1 to COM%1 as the window numbers them, the device behind each, who
may open it and who holds it, and exits; no profile is needed for it.

Exit status:
  0    every card written (or the ports listed)
  1    a card was not written (the port still there), or q or the end of input
       stopped the batch before its last card
  2    bad arguments, profile, secrets or settings file; nothing was sent
  3    no card writer found, the port could not be opened or was lost, or the
       issuance record or the exchange log could not be written; when a port
       would not open, standard error says why and how to fix it
  4    every card written, but a card that an earlier run left on the writer
       (it was killed mid-card) was recorded as interrupted: check that card
  128+N  stopped by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP)

Example:
  vorquell-write-card --profile site-a.ini --count 20 --issued issued.csv)";

// Filled to the width of the rest, as the list of outcomes comes from their table.
const char* const OutputHelp =
    R"(Output: one line per card with the window's message; with --json one JSON object per line
with the fields card, outcome (%1), result, time, port, device, profile and record (the card
key and password digits as *). --issued appends the same fields as a CSV row per card to the
file at that path when the row is written; the file must be new, empty or a record this
program wrote. A card's output line always comes before its row; a row that cannot be kept
is reported by the card's number.)";

// Puts the outcome names into the text before filling it to 90 columns, since the length of the
// list decides where the lines break.
QString outputHelp()
{
    QStringList names;
    for (const CardOutcomeRow& row : cardOutcomes())
        names << row.nameText();
    return fillLines(QString::fromUtf8(OutputHelp).arg(names.join(QStringLiteral(", "))), 90);
}

// The statuses that do not come from a signal; a run stopped by signal N returns
// exitStatusForSignal() instead, which is why the functions below return int and not Status.
enum Status
{
    AllWritten = ExitSuccess,
    CardNotWritten = 1,
    BadInput = ExitBadArguments,
    LineTrouble = 3,
    EarlierCardInDoubt = 4
};

// What parseArguments read. With listPorts set, json is the one other field taken from the command
// line and the rest keep the defaults given here.
struct Options
{
    QString profile;
    QString secrets;
    // Left as constructed it means AUTO; otherwise parseArguments sets either the number or the
    // path, not both.
    PortChoice port;
    int count = 1;
    bool prompt = true;
    bool keepGoing = false;
    bool json = false;
    // Empty when --issued was not given; an empty value given on purpose is refused by
    // parseArguments.
    QString issued;
    bool listPorts = false;
};

// What is written on every card.
struct Job
{
    // Handed to writeCard() with each card, beside the configuration.
    QString profileName;
    CardConfiguration configuration;
};

// Checks in a fixed order: help and version first, then stray arguments, then --list-ports, and
// only then what a batch needs. A failure returns a status with its message instead of ending the
// program here.
Parsed<Options> parseArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Both texts go in with one arg() call. Chained calls would search the text inserted first for
    // places to fill, so a percent sign followed by a digit in it could be replaced.
    parser.setApplicationDescription(
        QString::fromUtf8(Description).arg(QString::number(HighestPortNumber), outputHelp()));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption profile("profile", "The profile to write (required).", "FILE");
    const QCommandLineOption secrets("secrets", "The card key and password from this owner-only file.",
                                     "FILE");
    const QCommandLineOption port(
        "port",
        QStringLiteral("AUTO searches COM1 to COM%1 as the window does, N is port N "
                       "(1 to %1), anything else a device path.")
            .arg(HighestPortNumber),
        "AUTO|N|PATH", "AUTO");
    const QCommandLineOption count("count", "Write N cards (default 1).", "N", "1");
    const QCommandLineOption noPrompt("no-prompt", "Never ask before a card.");
    const QCommandLineOption keepGoing("keep-going", "Go on after a card not written.");
    const QCommandLineOption json("json", "One JSON object per card.");
    const QCommandLineOption issued("issued", "Append a CSV row per card to FILE.", "FILE");
    const QCommandLineOption listPorts(
        "list-ports",
        QStringLiteral("List COM1 to COM%1 as the window numbers them (with --json one object per "
                       "port), then exit.")
            .arg(HighestPortNumber));
    parser.addOptions({profile, secrets, port, count, noPrompt, keepGoing, json, issued, listPorts});

    // parse() only reports an error, where process() would print it and end the program itself
    // with a status of its own.
    if (!parser.parse(arguments))
        return badArguments<Options>(parser.errorText() + QStringLiteral("; see --help"));
    // Answered before the other checks, so that help is given without a --profile and even beside
    // a stray argument.
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return Parsed<Options>::exit(AllWritten);
    }
    if (parser.isSet(version)) {
        printVersion();
        return Parsed<Options>::exit(AllWritten);
    }
    if (!parser.positionalArguments().isEmpty())
        return badArguments<Options>(
            QStringLiteral("unexpected argument '%1'; see --help").arg(parser.positionalArguments().first()));
    Options options;
    options.json = parser.isSet(json);
    options.listPorts = parser.isSet(listPorts);
    // Leaves before --profile is asked for, and so before the port, count and record options are
    // looked at.
    if (options.listPorts)
        return options;
    if (!parser.isSet(profile))
        return badArguments<Options>(QStringLiteral("--profile FILE is required; see --help"));

    options.profile = parser.value(profile);
    options.secrets = parser.value(secrets);
    const QString portText = parser.value(port);
    // Any letter case will do, and AUTO is also the option's default, so a run without --port
    // comes here.
    if (portText.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0) {
        options.port = {};
    } else if (!portText.isEmpty() &&
               std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); })) {
        bool ok = false;
        // Only text made wholly of digits gets here: 0 fails the range test and a number too large
        // for an int leaves ok false. COM3 or -1 holds another character and is taken as a device
        // path below.
        options.port.number = portText.toInt(&ok);
        if (!ok || options.port.number < 1 || options.port.number > HighestPortNumber)
            return badArguments<Options>(QStringLiteral("--port %1: port numbers go from 1 to %2")
                                             .arg(portText)
                                             .arg(HighestPortNumber));
    } else if (!portText.isEmpty()) {
        options.port.path = portText;
    } else {
        return badArguments<Options>(QStringLiteral("--port wants AUTO, a port number or a device path"));
    }
    // Starts false so that the branch without a conversion is refused as well. A count of " 5" has
    // a blank and becomes 0 with ok still false; an empty count passes the digit test but toInt()
    // then fails it.
    bool ok = false;
    const QString countText = parser.value(count);
    // toInt() would take blanks around the digits.
    options.count = std::all_of(countText.begin(), countText.end(), [](QChar c) { return c.isDigit(); })
                        ? countText.toInt(&ok)
                        : 0;
    if (!ok || options.count < 1)
        return badArguments<Options>(
            QStringLiteral("--count %1: give a whole number of cards, 1 or more").arg(parser.value(count)));
    options.prompt = !parser.isSet(noPrompt);
    options.keepGoing = parser.isSet(keepGoing);
    options.issued = parser.value(issued);
    // An unset variable in a script would otherwise write every card and record none.
    if (parser.isSet(issued) && options.issued.isEmpty())
        return badArguments<Options>(
            QStringLiteral("--issued wants a file; an empty path would keep no record"));
    return options;
}

// The profile and secrets; without secrets the key and password are the window's start values.
std::optional<Job> readJob(const Options& options)
{
    // Not const, as the start secrets are filled into this profile at the end.
    Result<Profile, ProfileError> read = readProfile(options.profile, options.secrets);
    if (!read.ok()) {
        printError(profileErrorText(read.fault()));
        return std::nullopt;
    }
    // Without the user's folder its settings go unread: the cards would get the built-in values.
    const QList<UserFolderFault> folderFaults = ProgramFolders::current().user.faults;
    // Each fault is printed before the run stops, so that the user can mend them in one go.
    for (const UserFolderFault& fault : folderFaults)
        printError(userFolderFaultText(fault) + QStringLiteral("; nothing sent"));
    if (!folderFaults.isEmpty())
        return std::nullopt;
    // Read only once the user's folders are known to be without a fault.
    const BuiltinSecrets start = readBuiltinSecrets();
    // A bad settings file would silently put the documented default on the cards.
    for (const SettingsFault& fault : start.faults)
        printError(startSecretsStopText(fault));
    if (!start.faults.isEmpty())
        return std::nullopt;
    // Comes last, when neither the folders nor the settings have a fault, so no built-in value
    // stands in for a setting that could not be read.
    read.value().fillStartSecrets(start.cardKey, start.configPassword);
    return Job{read->name, read->configuration};
}

// The status is the same whatever the listing finds: for this option the listing is the whole job.
int listPortsAndStop(const Options& options)
{
    QTextStream out(stdout);
    listPorts(ProgramFolders::current(), out, options.json);
    return AllWritten;
}

// Looks for the writer as the window's open command does. Returns the status that ends the run
// when none answered, none when one did.
std::optional<int> findWriter(WriterSession& session, const Options& options,
                              const ShutdownRequest& interrupt)
{
    // No card is on the writer yet: a signal ends the probe's wait at once.
    const QMetaObject::Connection stopProbe =
        QObject::connect(&interrupt, &ShutdownRequest::delivered, [&session] { session.abort(); });
    // A signal reaches open() in two ways: the connection above aborts a wait in progress, and
    // this callback lets open() ask for itself whether one was raised.
    const Result<int, ConnectFault> connected =
        session.open(options.port, [&interrupt] { return interrupt.raised(); });
    // Must come before any card is written. Were the connection kept, a signal would abort the
    // exchange of a card in progress, which is meant to finish and be recorded.
    QObject::disconnect(stopProbe);
    if (!connected.ok()) {
        const ConnectFault& fault = connected.fault();
        // NoWriter and Failed both end with status 3 but carry their reason in different members;
        // a stop by signal has its own status, 128+N.
        switch (fault.end) {
        case ConnectEnd::NoWriter:
            printError(QStringLiteral("串口打开失败：") + openFailureText(fault.reason));
            return LineTrouble;
        case ConnectEnd::Stopped:
            printError(QStringLiteral("stopped by signal %1 while looking for the card writer; nothing sent")
                           .arg(interrupt.signalNumber()));
            return exitStatusForSignal(interrupt.signalNumber());
        case ConnectEnd::Failed:
            // The error is dereferenced for this end alone; the other two ends do not read it.
            printError(linkProblemText(*fault.error));
            return LineTrouble;
        }
    }
    // Left out with --json. Otherwise it goes through printError and not to stdout, where the
    // cards' lines are printed.
    if (!options.json) {
        const QString port = session.portName();
        printError(
            QStringLiteral("card writer on %1")
                .arg(port.isEmpty() ? session.devicePath() : port + " (" + session.devicePath() + ")"));
    }
    return std::nullopt;
}

// The card's line, then its row, then what went wrong with either: whoever reads the output
// learns what the card carries even when its row or its log then fails. Returns the status that
// ends the batch, none to go on.
std::optional<int> reportCard(WriterSession& session, const Options& options, const CardReport& card,
                              RowSync sync)
{
    // Needs an entry: writeCards returns before calling this when the write made none.
    const IssuanceEntry& entry = *card.entry;
    if (options.json)
        printLine(stdout, QString::fromUtf8(entry.toJsonLine()));
    else
        printLine(stdout, QStringLiteral("card %1 of %2: %3")
                              .arg(entry.card)
                              .arg(options.count)
                              .arg(card.write.lostWithCardOnTheWriter() ? portLostAfterFrameMessage()
                                                                        : outcomeLine(entry.outcome)));
    // The opening shared by the two complaints below. Whatever the outcome other than Written, it
    // says no more than that the card was attempted.
    const QString cardWas = QStringLiteral("card %1 %2")
                                .arg(entry.card)
                                .arg(entry.outcome == CardOutcome::Written ? QStringLiteral("was written")
                                                                           : QStringLiteral("was attempted"));
    // Runs after the card's line is out. The sync choice comes from writeCards, which knows
    // whether another card follows at once.
    if (const Result<void, IssuanceFault> recorded = session.recordCard(card, sync); !recorded.ok()) {
        // A fault of the row before this card's names that card itself.
        const IssuanceFault& fault = recorded.fault();
        const QString line = issuanceFaultLine(fault.path, fault.reason);
        // An unsyncedCard above 0 means that the line already names its card, so this card's
        // opening is not put before it.
        printError(fault.reason.unsyncedCard > 0
                       ? line
                       : cardWas + QStringLiteral(" but could not be recorded: ") + line);
        return LineTrouble;
    }
    // Looked at once the row is kept: a fault of the record has returned above and is the one
    // told. Either fault gives status 3, even for a card that was written.
    if (card.write.logError) {
        printError(cardWas + QStringLiteral(" but its exchange could not be logged: ") +
                   logNotWrittenText(*card.write.logError));
        return LineTrouble;
    }
    return std::nullopt;
}

// Records the cards that earlier runs left on the writer and says so, with --json also as their
// objects, before any card of this run. Returns whether any of them is in doubt (interrupted),
// none when the record failed (said).
std::optional<bool> recoverEarlierCards(WriterSession& session, const Options& options)
{
    // Has to succeed before the port is searched, as the caller ends the run on an empty result.
    const Result<QList<IssuanceEntry>, IssuanceFault> recovered = session.recoverInterrupted();
    if (!recovered.ok()) {
        printError(issuanceFaultLine(recovered.fault().path, recovered.fault().reason));
        return std::nullopt;
    }
    // These are told but do not count as cards in doubt, since no frame went out with them.
    for (const SetAsideJournal& journal : session.setAsideJournals())
        printError(
            QStringLiteral("%1: a journal that holds no whole card (cut short, or too large), kept aside as "
                           "%2; no card's frame went out with it")
                .arg(journal.journal, journal.keptAs));
    // One interrupted card is enough to set it, and a later card with a known outcome does not
    // clear it. It becomes exit status 4 in run().
    bool inDoubt = false;
    for (const IssuanceEntry& card : *recovered) {
        if (options.json)
            printLine(stdout, QString::fromUtf8(card.toJsonLine()));
        // Its outcome came, but its row could not be kept then.
        const bool known = card.outcome != CardOutcome::Interrupted;
        inDoubt = inDoubt || !known;
        // The number fills the first place by itself and the seven strings fill the other seven in
        // one arg() call, so a percent sign in a path or device name is not taken for a place.
        printError(QStringLiteral("card %1 of an earlier run (%2 %3, %4): %5; %6 in %7 as %8")
                       .arg(card.card)
                       .arg(known ? QStringLiteral("ended") : QStringLiteral("begun"), card.timeText(),
                            card.device, outcomeLine(card.outcome),
                            known ? QStringLiteral("its row could not be kept then, recorded now")
                                  : QStringLiteral("recorded"),
                            session.recordPath(), cardOutcomeName(card.outcome)));
    }
    // False also when there was nothing to recover, which is different from the empty optional of
    // a failure.
    return inDoubt;
}

// The batch, card after card, asking before each when asked to.
int writeCards(WriterSession& session, const Options& options, const Job& job,
               const ShutdownRequest& interrupt)
{
    // Reads the signal's number when called, as none has come yet when the lambda is made.
    const auto interrupted = [&interrupt] {
        return exitStatusForSignal(interrupt.signalNumber());
    };
    // When standard input is a pipe or a file there is nobody to ask, so the batch runs through as
    // with --no-prompt.
    const bool ask = options.prompt && stdinIsTerminal();
    // Once a card fails this stays CardNotWritten, even if --keep-going lets later cards succeed.
    int status = AllWritten;
    int writtenCards = 0;
    // The loop looks for a signal between cards, so the card being written is finished and
    // reported first.
    for (int card = 1; card <= options.count && !interrupt.raised(); ++card) {
        if (ask) {
            const CardAnswer answer = askForCard(card, options.count, interrupt);
            if (answer == CardAnswer::Interrupted)
                return interrupted();
            // Counts as status 1 even if each card so far was written, because the batch ended
            // before its last one. With --count 5 and q at the third question it says at most 2 of
            // 5.
            if (answer == CardAnswer::Stop) {
                printError(QStringLiteral("stopped with %1 of %2 cards written")
                               .arg(writtenCards)
                               .arg(options.count));
                return CardNotWritten;
            }
        }
        const Result<CardReport, WriteFault> written =
            session.writeCard(job.configuration, card, job.profileName);
        if (!written.ok()) {
            // A write that could not go ahead holds either a fault of the record or one of the
            // link; the link's error is read only when there is no record fault.
            if (const std::optional<IssuanceFault>& record = written.fault().record)
                printError(issuanceFaultLine(record->path, record->reason));
            else
                printError(linkProblemText(*written.fault().error));
            return LineTrouble;
        }
        // The profile's record was checked before the first card: a write without an attempt
        // sent nothing.
        if (!written->entry)
            return BadInput;
        const CardOutcome outcome = written->entry->outcome;
        // The next card's probe pays for this row's sync when that card follows at once.
        const bool nextFollows = !ask && card < options.count && outcome != CardOutcome::PortLost &&
                                 (outcome == CardOutcome::Written || options.keepGoing);
        // With --count 3 --no-prompt and no failure, cards 1 and 2 pass WithNextCard and card 3
        // passes Now. When asking, each row is synced at once, as the wait for Enter may last any
        // time.
        if (const std::optional<int> end =
                reportCard(session, options, *written, nextFollows ? RowSync::WithNextCard : RowSync::Now))
            return *end;

        if (outcome == CardOutcome::Written)
            ++writtenCards;
        // Tested after reportCard, so the card has its line and row. It ends the batch even with
        // --keep-going, which is for failures that leave the port there.
        if (outcome == CardOutcome::PortLost)
            return LineTrouble;
        if (outcome != CardOutcome::Written) {
            // Set before the break, so the status is the same whether the batch stops here or goes
            // on.
            status = CardNotWritten;
            if (!options.keepGoing)
                break;
        }
    }
    // A signal outranks a failed card, and counts even when it came during the last card: Ctrl+C
    // then gives 130 and not 0 or 1.
    return interrupt.raised() ? interrupted() : status;
}

// Does what can fail without the writer first: the profile, the configuration, the record and the
// cards of earlier runs. The port is searched after them, so a refusal in any of these comes
// before a card is touched.
int run(const Options& options)
{
    if (options.listPorts)
        return listPortsAndStop(options);
    const std::optional<Job> job = readJob(options);
    if (!job)
        return BadInput;
    // writeCards relies on this: it takes a write that made no entry as a refused configuration.
    if (const std::optional<ConfigRejection> rejection = configRejection(job->configuration)) {
        printError(options.profile + QStringLiteral(": ") + rejectionText(*rejection));
        return BadInput;
    }

    const ProgramFolders folders = ProgramFolders::current();
    WriterSession session(folders.program, folders.user);
    // The path must be set before checkRecord() and the recovery, which both work on the session's
    // record.
    session.useRecord(options.issued);
    // Finds an unusable record now and not after the first card has been written without a row.
    if (const Result<void, IssuanceFault> checked = session.checkRecord(); !checked.ok()) {
        printError(issuanceFaultLine(checked.fault().path, checked.fault().reason));
        return LineTrouble;
    }

    // Holds two answers: an empty optional means that the record failed, while the value inside
    // says whether an earlier card is in doubt.
    const std::optional<bool> inDoubt = recoverEarlierCards(session, options);
    if (!inDoubt)
        return LineTrouble;

    // Kept to the end of run(), since the settling below asks once more whether a signal came.
    const ShutdownRequest interrupt;
    // qFatal ends the program. Without the pipe the run could not hear a signal and let its card
    // finish first.
    if (!interrupt.listening().ok())
        qFatal("cannot make the signal pipe");
    // Returns without settling the record, as no card of this run has been written yet.
    if (const std::optional<int> end = findWriter(session, options, interrupt))
        return *end;
    int status = writeCards(session, options, *job, interrupt);
    // A batch stopped between cards may have left its last row for a card that never came.
    if (const Result<void, IssuanceFault> settled = session.settleRecord(); !settled.ok()) {
        printError(issuanceFaultLine(settled.fault().path, settled.fault().reason));
        // The fault is printed either way, but a run stopped by a signal keeps its 128+N status.
        if (!interrupt.raised())
            status = LineTrouble;
    }
    // Status 4 takes the place of 0 only: a failed card, a lost port or a signal says more and
    // keeps its own status.
    return status == AllWritten && *inDoubt ? EarlierCardInDoubt : status;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    setUpProgram("vorquell-write-card");
    // Looks at the raw argv before app.arguments() hands the same words over as QStrings.
    if (const QString fault = argumentsNotTextFault(argc, argv); !fault.isEmpty()) {
        printError(fault);
        return ExitBadArguments;
    }
    const Parsed<Options> parsed = parseArguments(app.arguments());
    // When there is nothing to run, the status is the one parseArguments chose for help, version
    // or bad arguments.
    return parsed.runs() ? run(parsed.options()) : parsed.exitStatus();
}
