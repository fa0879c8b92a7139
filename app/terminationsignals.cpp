#include "app/terminationsignals.h"

#include "system/signalpipe.h"

#include <QApplication>
#include <QWidget>
#include <csignal>

namespace Vorquell {

std::unique_ptr<SignalPipe> closeOnTerminationSignals(QWidget& window)
{
    auto pipe = std::make_unique<SignalPipe>(std::initializer_list<int>{SIGTERM, SIGHUP});
    QObject::connect(pipe.get(), &SignalPipe::delivered, &window, [&window] {
        while (QWidget* box = QApplication::activeModalWidget()) {
            if (!box->close())
                break;
        }
        window.close();
    });
    return pipe;
}

} // namespace Vorquell
