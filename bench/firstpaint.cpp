// SPDX-License-Identifier: GPL-3.0-or-later
// Started by bench_startup: shows the real window ("form", or "form-en" in English as with
// --lang en) or a bare one ("bare") and prints a line at its first paint, then ends.
#include "app/form_com.h"
#include "app/windowlanguage.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>

using namespace Vorquell;

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QByteArray which = argc > 1 ? QByteArray(argv[1]) : QByteArray("form");
    FirstPaint probe;
    std::unique_ptr<QWidget> window;
    if (which == "bare") {
        window = std::make_unique<QWidget>();
    } else {
        // The program's own start: the language first, from the option or the setting.
        applyWindowLanguage(
            startLanguage(which == "form-en" ? std::optional(QStringLiteral("en")) : std::nullopt));
        window = std::make_unique<TForm_Com>();
    }
    window->installEventFilter(&probe);
    window->show();
    return app.exec();
}
