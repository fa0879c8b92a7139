// Started by bench_startup: shows either the real window or a bare one and prints a line
// at its first paint, then ends.
#include "app/form_com_Gencard.h"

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
    const bool bare = argc > 1 && qstrcmp(argv[1], "bare") == 0;
    FirstPaint probe;
    std::unique_ptr<QWidget> window;
    if (bare)
        window = std::make_unique<QWidget>();
    else
        window = std::make_unique<TForm_Com>();
    window->installEventFilter(&probe);
    window->show();
    return app.exec();
}
