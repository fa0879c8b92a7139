// SPDX-License-Identifier: GPL-3.0-or-later
// What a wait for the card writer costs: CPU time while the line stays silent, and how
// soon after a reply byte arrives the wait ends once the first look is due.
#include "bench/benchutil.h"
#include "protocol/hexcodec.h"
#include "tests/support/exchangeline.h"

#include <QCoreApplication>

using namespace Vorquell;

using namespace bench;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ExchangeLine line;
    PtyPair& device = line.device;
    TimedExchange& exchange = line.exchange;
    if (!line.port.openPort().ok())
        return 1;

    const double cpuBefore = cpuSeconds();
    if (!exchange.SendAndWait(HexToBytes("2")).ok())
        return 1;
    const double silentCpu = cpuSeconds() - cpuBefore;

    // The reply comes 40 ms after the send, past the first look: the wait should end at once.
    std::vector<double> reactions;
    Clock::time_point replied;
    QObject::connect(&device, &PtyPair::bytesReceived, &device, [&] {
        QTimer::singleShot(40, Qt::PreciseTimer, &device, [&] {
            replied = Clock::now();
            device.write(QByteArray::fromHex("06"));
        });
    });
    for (int i = 0; i < 30; ++i) {
        if (!exchange.SendAndWait(HexToBytes("2")).ok())
            return 1;
        reactions.push_back(msSince(replied));
    }
    const double reaction = median(reactions);
    std::printf(
        "wait: silent 1.5 s wait %.4f CPU s (goal <= 0.05, ratio %.2f); reply to end of wait median %.3f ms "
        "(goal < 1, ratio %.2f)\n",
        silentCpu, silentCpu / 0.05, reaction, reaction / 1.0);
    return 0;
}
