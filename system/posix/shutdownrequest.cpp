// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/shutdownrequest.h"

#include "system/signalpipe.h"

#include <csignal>

namespace Vorquell {

ShutdownRequest::ShutdownRequest(QObject* parent) : QObject(parent)
{
    auto* pipe = new SignalPipe({SIGINT, SIGTERM, SIGHUP}, this);
    m_listening = pipe->listening();
    connect(pipe, &SignalPipe::delivered, this, &ShutdownRequest::deliver);
}

ShutdownRequest::~ShutdownRequest() = default;

} // namespace Vorquell
