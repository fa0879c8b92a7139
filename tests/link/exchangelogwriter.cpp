// SPDX-License-Identifier: GPL-3.0-or-later
// Writes lines through an exchange log, as one run of the program would, for the tests that
// need a second process or a save that might never return.
// Usage: exchangelog_writer PROGRAM_DIR COUNT TAG [pause]
// Every run starts at the same minute, so runs in one folder compete for its names. With
// "pause", the run prints its log's file name after the first line and waits for a line on
// standard input before the rest. Exit status 1 and the error on standard error when a save
// fails.
#include "link/exchangelog.h"
#include "tools/words/linkwords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && !(args.size() == 5 && args.at(4) == QLatin1String("pause")))
        return 2;
    ExchangeLog log;
    log.setUp(args.at(1), QDateTime(QDate(2026, 12, 15), QTime(9, 5)));
    const int count = args.at(2).toInt();
    for (int i = 0; i < count; ++i) {
        const Result<void, LinkProblem> saved =
            log.WriteLogLine(args.at(3) + QString::number(i), QStringLiteral("Sendhex "),
                             ExchangeLog::timeText(QDateTime::currentDateTime()));
        if (!saved.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(linkProblemText(saved.fault())));
            return 1;
        }
        if (i == 0 && args.size() == 5) {
            std::printf("%s\n", qPrintable(log.fileName()));
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 2;
        }
    }
    return 0;
}
