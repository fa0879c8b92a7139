// A whole master-card write through the real window against a writer that answers at once,
// as a ratio to its floor: three replies, each looked at only after 20 ms.
#include "benchutil.h"
#include "fakewriter.h"
#include "formfixture.h"

#include <QApplication>

using namespace bench;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    f.choosePort(1);
    f.clickOpen();
    if (!f.form->PortReady) {
        std::fprintf(stderr, "write: the writer did not answer\n");
        return 1;
    }
    std::vector<double> runs;
    for (int i = 0; i < 20; ++i) {
        f.boxes->shown.clear();
        const auto start = Clock::now();
        f.form->Action_BuidCardExecute();
        runs.push_back(msSince(start));
        if (f.boxes->shown.size() != 1 || f.panel(3) != QString::fromUtf8("生成母卡执行成功")) {
            std::fprintf(stderr, "write: run %d did not succeed\n", i);
            return 1;
        }
    }
    const double ms = median(runs);
    std::printf("write: whole write median %.2f ms against the 60 ms floor (ratio %.3f, goal <= 1.10)\n", ms,
                ms / 60.0);
    return 0;
}
