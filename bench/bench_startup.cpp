// Start to first paint of the window, against a bare Qt window started the same way.
#include "bench/benchutil.h"

#include <QCoreApplication>

using namespace Vorquell;

using namespace bench;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + "/firstpaint";
    startToPaint(program, "form"); // warm the caches
    std::vector<double> form, bare;
    for (int i = 0; i < 10; ++i) {
        bare.push_back(startToPaint(program, "bare"));
        form.push_back(startToPaint(program, "form"));
    }
    const double f = median(form);
    const double b = median(bare);
    std::printf("startup: start to first paint %.1f ms, bare Qt window %.1f ms (ratio %.2f, goal <= 1.5)\n",
                f, b, f / b);
    return 0;
}
