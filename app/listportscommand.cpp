// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/listportscommand.h"

#include "app/commandname.h"
#include "link/userfolders.h"
#include "link/writerconnection.h"
#include "system/exitstatus.h"
#include "tools/words/portlisting.h"
#include "vorquellversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Vorquell {

std::optional<int> runListPortsCommand(int& argc, char** argv)
{
    const bool wanted = std::any_of(argv + 1, argv + argc,
                                    [](const char* arg) { return std::strcmp(arg, "--list-ports") == 0; });
    if (!wanted)
        return std::nullopt;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Lists COM1 to COM%1 as this program numbers them: a COMn entry next to a copy of the\n"
            "program in a folder its user can write owns port n, else one in the user's\n"
            "$XDG_CONFIG_HOME/Vorquell/ (~/.config/Vorquell/), then one in each system-wide folder of\n"
            "$XDG_CONFIG_DIRS with Vorquell/ (/etc/xdg/Vorquell/), otherwise port n is the n-th serial\n"
            "port of the system (the kernel console's ports are listed as excluded).\n"
            "For each: where the number comes from (program, user or system), the device, its\n"
            "/dev/serial/by-id name, USB vendor:product, product and driver, owning group and mode,\n"
            "whether this user may open it, and which process holds it.\n\n"
            "Exit status: 0 listed; 2 bad arguments.")
            .arg(HighestPortNumber));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption({QStringLiteral("list-ports"), QStringLiteral("List the ports and exit.")});
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("One JSON object per port and line, for scripts."));
    parser.addOption(json);
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s: %s See --help.\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()));
        return ExitBadArguments;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(ExitSuccess);
    if (parser.isSet(version)) {
        printCommandVersion();
        return ExitSuccess;
    }

    QTextStream out(stdout);
    listPorts(ProgramFolders::current(), out, parser.isSet(json));
    return ExitSuccess;
}

} // namespace Vorquell
