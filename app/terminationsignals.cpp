// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/terminationsignals.h"

#include "system/shutdownrequest.h"

#include <QApplication>
#include <QWidget>

namespace Vorquell {

// On each delivered request, closes the active modal box until none is left, then the window; a
// box that refuses close() ends the loop, which would otherwise find it again forever.
std::unique_ptr<ShutdownRequest> closeOnTerminationSignals(QWidget& window)
{
    auto request = std::make_unique<ShutdownRequest>();
    QObject::connect(request.get(), &ShutdownRequest::delivered, &window, [&window] {
        while (QWidget* box = QApplication::activeModalWidget()) {
            if (!box->close())
                break;
        }
        window.close();
    });
    return request;
}

} // namespace Vorquell
