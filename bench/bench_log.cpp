// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one log line with the log file on, early in a run and after 50 000 lines.
#include "bench/benchutil.h"
#include "link/exchangelog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace Vorquell;

using namespace bench;

namespace {

// A line the log could not save measures nothing: the run stops there.
void writeLine(ExchangeLog& log, const QString& data, const QString& direction)
{
    if (!log.WriteLogLine(data, direction, "12:00:00 000").ok()) {
        std::fprintf(stderr, "log: %s could not be written\n", qPrintable(log.fileName()));
        std::exit(1);
    }
}

double lineCost(ExchangeLog& log, int samples)
{
    std::vector<double> costs;
    for (int i = 0; i < samples; ++i) {
        const auto start = Clock::now();
        writeLine(log, "AA20150102000000************40002808AA********00FC03", "Sendhex ");
        costs.push_back(msSince(start));
    }
    return median(costs);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile marker(dir.filePath("writelog.txt"));
    if (!marker.open(QIODevice::WriteOnly))
        return 1;
    marker.close();
    ExchangeLog log;
    log.setUp(dir.path() + '/', QDateTime::currentDateTime());

    const double early = lineCost(log, 20);
    for (int line = 20; line < 50000; ++line)
        writeLine(log, "06", "Recevhex ");
    const double late = lineCost(log, 20);
    std::printf("log: one line at the start %.4f ms, after 50 000 lines %.4f ms (ratio %.2f, goal <= 2)\n",
                early, late, late / early);
    return 0;
}
