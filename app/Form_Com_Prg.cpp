// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandname.h"
#include "app/form_com.h"
#include "app/issuedrecorddialog.h"
#include "app/listportscommand.h"
#include "app/terminationsignals.h"
#include "app/windowlanguage.h"
#include "link/writerconnection.h"
#include "system/exitstatus.h"
#include "system/shutdownrequest.h"
#include "tools/words/environmentwords.h"
#include "vorquellversion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace Vorquell {

namespace {

// Printed by --help through setApplicationDescription(). The exit statuses it lists are produced
// by fail() and by main's last line, so a change there has to be repeated here.
const char* const Description = R"(Writes master cards for the card readers through an RS-485 card writer.

With --profile the window starts with the profile's choices shown; a profile that cannot be
used is shown in a message box and the window starts with its defaults. Ctrl+S saves the
window's choices as a profile and Ctrl+O loads one (also in the context menu of the window).
Ctrl+D diagnoses the ports; Ctrl+I chooses the issuance record, kept for later starts.
The window speaks Chinese; --lang en, or 界面语言 / Language in its context menu, shows it in
English (the menu's choice is kept for later starts, --lang holds for one run).

Ctrl+C, SIGTERM and SIGHUP close the window; a card being written is finished and recorded
first.

Exit status: 0 the window was closed, or help or version printed; 2 bad arguments;
128+N closed by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP).)";

// The option objects that main asks the parser about with isSet() and value(). The parser itself
// hands back help and version, while the others are spelled out here and registered in the
// constructor. An option added as a member must also join the addOptions() list, or the parser
// reports it as unknown.
struct Options
{
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption profile{QStringLiteral("profile"),
                               QStringLiteral("Start with the choices of the profile FILE."),
                               QStringLiteral("FILE")};
    QCommandLineOption secrets{
        QStringLiteral("secrets"),
        QStringLiteral("Take the card key and password from FILE, a [secrets] group in an owner-only file."),
        QStringLiteral("FILE")};
    QCommandLineOption issued{QStringLiteral("issued"),
                              QStringLiteral("Record every write attempt in the CSV file FILE, for this run "
                                             "in place of the record chosen in the window."),
                              QStringLiteral("FILE")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("The window's language for this run: en (also EN, en_US, "
                                           "en_US.UTF-8, English) for English, zh for Chinese; any other "
                                           "value gives the Chinese window, with a warning."),
                            QStringLiteral("LANGUAGE")};
    // Handled before this parser; named here so the help shows it.
    QCommandLineOption listPorts{QStringLiteral("list-ports"),
                                 QStringLiteral("List COM1 to COM%1 as this program numbers them, and exit "
                                                "(--list-ports --help tells more).")
                                     .arg(HighestPortNumber)};

    explicit Options(QCommandLineParser& parser)
        : help(parser.addHelpOption()), version(parser.addVersionOption())
    {
        parser.setApplicationDescription(QString::fromUtf8(Description));
        parser.addOptions({profile, secrets, issued, lang, listPorts});
    }
};

// Answered without a window, so they work where there is no display.
bool answeredWithoutWindow(int argc, char* argv[])
{
    // Runs before the application object and the parser exist, so it compares raw arguments as
    // whole strings. Index 0 is the program's own name.
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

// Returns the exit status, so main can end with "return fail(...)". The message must bring its own
// full stop, because the format only adds "See --help." after it.
int fail(const QString& message)
{
    std::fprintf(stderr, "Form_Com_Prg: %s See --help.\n", qPrintable(message));
    return ExitBadArguments;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = Vorquell::runListPortsCommand(argc, argv))
        return *status;
    QCoreApplication::setApplicationName(QStringLiteral("Form_Com_Prg"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vorquell.MasterCardWriter"));
    // QApplication takes its own options (-platform, -style) out of the arguments first.
    const std::unique_ptr<QCoreApplication> app(
        answeredWithoutWindow(argc, argv) ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    if (const QString fault = argumentsNotTextFault(argc, argv); !fault.isEmpty())
        return fail(fault + QLatin1Char('.'));
    QCommandLineParser parser;
    const Options options(parser);
    const bool parsed = parser.parse(app->arguments());
    // Without a window nothing takes Qt's own options out, and they would read as unknown
    // here: help and version are answered whatever else is given.
    if (parser.isSet(options.help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(ExitSuccess);
    if (parser.isSet(options.version)) {
        printCommandVersion();
        return ExitSuccess;
    }
    if (!parsed)
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    if (parser.isSet(options.secrets) && !parser.isSet(options.profile))
        return fail(QStringLiteral("--secrets goes with --profile."));
    // An unset variable in a script would otherwise drop the kept record for the run.
    if (parser.isSet(options.issued) && parser.value(options.issued).isEmpty())
        return fail(QStringLiteral("--issued wants a file; an empty path would keep no record."));

    // The same look on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Before the window exists, so it is built in its language.
    applyWindowLanguage(
        startLanguage(parser.isSet(options.lang) ? std::optional(parser.value(options.lang)) : std::nullopt));
    FormEnvironment environment = defaultFormEnvironment();
    environment.issuedRecordPath = issuedRecordAtStart(
        parser.isSet(options.issued) ? std::optional(parser.value(options.issued)) : std::nullopt);
    TForm_Com Form_Com(environment);
    const std::unique_ptr<ShutdownRequest> termination = closeOnTerminationSignals(Form_Com);
    termination->setHold([&Form_Com] { return Form_Com.endOfSessionHold(); });
    Form_Com.show();
    Form_Com.openIssuedRecordAtStart();
    if (parser.isSet(options.profile))
        Form_Com.loadStartProfile(parser.value(options.profile), parser.value(options.secrets));
    // A signal taken in a box at start has closed the window before the loop could see it.
    const int status = termination->raised() ? ExitSuccess : app->exec();
    return termination->raised() ? exitStatusForSignal(termination->signalNumber()) : status;
}
