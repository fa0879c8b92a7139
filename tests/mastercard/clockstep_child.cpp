// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one real write against the device path it is given, with the writer's limits or another
// first look, and prints the exchange log, the outcome and how long the last wait lasted on the
// monotonic clock. The clock-step test runs it under faketime and steps the wall clock while it
// waits.
#include "mastercard/writetransaction.h"
#include "tests/support/exchangeline.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Vorquell;

using namespace std::chrono;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: clockstep_child DEVICE [FIRST-LOOK-MS]\n");
        return 2;
    }
    ExchangeLine line;
    if (argc == 3)
        line.exchange.setLimits({milliseconds(QByteArray(argv[2]).toInt()), WaitLimits().limit});
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {QString::fromLocal8Bit(argv[1])}));
    if (!line.port.openPort().ok()) {
        std::fprintf(stderr, "clockstep_child: %s does not open\n", argv[1]);
        return 1;
    }
    CardConfiguration configuration;
    configuration.password = QStringLiteral("12345678");
    const Result<WriteReport, LinkProblem> written =
        WriteTransaction(line.exchange, line.log).run(configuration);
    if (!written.ok()) {
        std::fprintf(stderr, "clockstep_child: the write failed on the line or the log\n");
        return 1;
    }
    const WriteReport& report = written.value();
    const auto lastWait = duration_cast<milliseconds>(TimedExchange::Clock::now() - line.exchange.sentAt());

    for (const QString& logLine : line.log.lines())
        std::printf("%s\n", qPrintable(logLine));
    std::printf("outcome=%d\nwaited=%lld\n", report.outcome ? static_cast<int>(*report.outcome) : -1,
                static_cast<long long>(lastWait.count()));
    return 0;
}
