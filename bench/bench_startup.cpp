// SPDX-License-Identifier: GPL-3.0-or-later
// Start to first paint of the window, against a bare Qt window started the same way, and of
// the English window (--lang en) against the default one.
#include "bench/benchutil.h"

#include <QCoreApplication>

using namespace Vorquell;

using namespace bench;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + "/firstpaint";
    startToPaint(program, "form"); // warm the caches
    startToPaint(program, "form-en");
    std::vector<double> form, bare, english;
    // Each start pays for the teardown of the window before it in the X server, so the two
    // languages take turns at following the bare window.
    for (int i = 0; i < 10; ++i) {
        bare.push_back(startToPaint(program, "bare"));
        if (i % 2 == 0) {
            form.push_back(startToPaint(program, "form"));
            english.push_back(startToPaint(program, "form-en"));
        } else {
            english.push_back(startToPaint(program, "form-en"));
            form.push_back(startToPaint(program, "form"));
        }
    }
    const double f = median(form);
    const double b = median(bare);
    const double e = median(english);
    std::printf("startup: start to first paint %.1f ms, bare Qt window %.1f ms (ratio %.2f, goal <= 1.5)\n",
                f, b, f / b);
    std::printf("startup: in English (--lang en) %.1f ms against %.1f ms (ratio %.2f, goal <= 1.05)\n", e, f,
                e / f);
    return 0;
}
