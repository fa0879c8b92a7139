// SPDX-License-Identifier: GPL-3.0-or-later
// The reader output preview's update after a keystroke: the key that completes a card's serial
// number, through the figures of both byte orders, the layout and the repaint.
#include "app/readeroutputpreview.h"
#include "bench/benchutil.h"
#include "tests/app/formfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using namespace Vorquell;

using namespace bench;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FormFixture f;
    control<TRadioGroup>(f.form, "RadioGroup_weigenNum")
        ->setItemIndex(2); // Wiegand 42: the most rows and the longest
    control<QAction>(f.form, "previewAction")->trigger();
    auto* preview = f.form->findChild<ReaderOutputPreview*>();
    QLineEdit* input = preview->cardInput();
    idle(100);
    std::vector<double> runs;
    for (int i = 0; i < 200; ++i) {
        input->setText(QStringLiteral("E4 3A C9 D"));
        QCoreApplication::sendPostedEvents();
        preview->repaint();
        const auto start = Clock::now();
        QTest::keyClick(input, i % 2 ? Qt::Key_2 : Qt::Key_3);
        QCoreApplication::sendPostedEvents(); // the layout the new rows ask for
        preview->repaint();
        runs.push_back(msSince(start));
    }
    if (!preview->findChild<QWidget*>(QStringLiteral("figures"))->isVisible()) {
        std::fprintf(stderr, "preview: no figures after the last keystroke\n");
        return 1;
    }
    const double ms = median(runs);
    std::printf("preview: update after a keystroke median %.2f ms, slowest %.2f ms (goal < 16, ratio %.2f)\n",
                ms, *std::max_element(runs.begin(), runs.end()), ms / 16.0);
    return 0;
}
