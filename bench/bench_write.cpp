// SPDX-License-Identifier: GPL-3.0-or-later
// A whole master-card write through the real window, as a ratio to its floor: against a writer
// that answers at once (three replies, each looked at only after 20 ms), and against the
// simulated writer on a line paced as 9600 baud 8N1.
#include "bench/benchutil.h"
#include "bench/simulatedline.h"
#include "link/timedexchange.h"
#include "protocol/protocolconstants.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"
#include "tools/linepace.h"

#include <QApplication>

using namespace Vorquell;

using namespace bench;
using namespace Vorquell::Protocol;

namespace {

constexpr int Runs = 20;

// The median of whole writes on COM1, or a negative figure when one of them did not succeed.
double medianWrite(FormFixture& f, const char* name)
{
    f.choosePort(1);
    f.clickOpen();
    if (!f.form->property("PortReady").toBool()) {
        std::fprintf(stderr, "%s: the writer did not answer\n", name);
        return -1;
    }
    std::vector<double> runs;
    for (int i = 0; i < Runs; ++i) {
        f.boxes->shown.clear();
        const auto start = Clock::now();
        f.form->Action_BuidCardExecute();
        runs.push_back(msSince(start));
        if (f.boxes->shown.size() != 1 || f.panel(3) != QString::fromUtf8("生成母卡执行成功")) {
            std::fprintf(stderr, "%s: run %d did not succeed\n", name, i);
            return -1;
        }
    }
    return median(runs);
}

double ms(LinePace::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const double firstLook = ms(Vorquell::WaitLimits{}.firstLook);

    double instant = 0;
    {
        FakeWriter writer;
        FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
        f.attach(1, writer.slavePath());
        instant = medianWrite(f, "write");
    }
    if (instant < 0)
        return 1;
    std::printf("write: whole write median %.2f ms against the %.0f ms floor (ratio %.3f, goal <= 1.10)\n",
                instant, 3 * firstLook, instant / (3 * firstLook));

    constexpr int Baud = 9600;
    WriterBehaviour paced;
    paced.baud = Baud;
    SimulatedLine line(paced);
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits); // the writer's own waits
    f.attach(1, line.serialEnd());
    const double atBaud = medianWrite(f, "write at 9600 baud");
    if (atBaud < 0)
        return 1;

    // Bytes on the wire, both ways, of the three steps: probe and answer, frame and start byte,
    // acknowledgement and reply.
    const LinePace pace(Baud);
    const int steps[] = {1 + 1, Protocol::ConfigFrameSize + 1, 1 + ResultReplyLength};
    double wire = 0;
    double tight = 0;
    for (const int bytes : steps) {
        wire += ms(pace.wireTime(bytes));
        tight += std::max(firstLook, ms(pace.wireTime(bytes)));
    }
    const double floor = 3 * firstLook + wire;
    std::printf("write at 9600 baud: whole write median %.2f ms against the %.1f ms floor (%.0f ms + %.1f ms "
                "on the wire; ratio %.3f, goal <= 1.05); against the tight floor of %.1f ms, each step "
                "max(%.0f ms, its wire time): ratio %.3f\n",
                atBaud, floor, 3 * firstLook, wire, atBaud / floor, tight, firstLook, atBaud / tight);
    return 0;
}
