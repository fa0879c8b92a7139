// SPDX-License-Identifier: GPL-3.0-or-later
// The search with COM1 to COM11 missing and the writer on COM12.
#include "bench/benchutil.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QApplication>

using namespace Vorquell;

using namespace bench;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FakeWriter writer;
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits); // the writer's own waits
    f.attach(12, writer.slavePath());
    std::vector<double> runs;
    for (int i = 0; i < 10; ++i) {
        f.form->Action_CloseComExecute();
        const auto start = Clock::now();
        f.form->Action_OpenComExecute();
        runs.push_back(msSince(start));
        if (!f.form->property("PortReady").toBool()) {
            std::fprintf(stderr, "search: the writer on COM12 was not found\n");
            return 1;
        }
    }
    const double ms = median(runs);
    std::printf("search: AUTO to the writer on COM12 median %.2f ms (goal <= 60, ratio %.2f)\n", ms,
                ms / 60.0);
    return 0;
}
