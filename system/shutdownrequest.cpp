// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/shutdownrequest.h"

#ifdef Q_OS_UNIX

#include "system/signalpipe.h"

#include <csignal>

namespace Vorquell {

// On Unix a SignalPipe, owned as a child object, does the catching, and this object passes its
// event on; elsewhere nothing is set up, so listening() succeeds and raised() stays false.
ShutdownRequest::ShutdownRequest(QObject* parent) : QObject(parent)
{
    auto* pipe = new SignalPipe({SIGINT, SIGTERM, SIGHUP}, this);
    m_listening = pipe->listening();
    connect(pipe, &SignalPipe::delivered, this, [this](int signalNumber) {
        // Stored before the signal goes out, so a receiver already finds raised() true.
        m_signalNumber = signalNumber;
        emit delivered(signalNumber);
    });
}

} // namespace Vorquell

#else

namespace Vorquell {

ShutdownRequest::ShutdownRequest(QObject* parent) : QObject(parent)
{
}

} // namespace Vorquell

#endif
