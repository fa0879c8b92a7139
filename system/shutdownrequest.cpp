#include "system/shutdownrequest.h"

#ifdef Q_OS_UNIX

#include "system/signalpipe.h"

#include <csignal>

namespace Vorquell {

ShutdownRequest::ShutdownRequest(Sources sources, QObject* parent) : QObject(parent)
{
    auto* pipe = sources == Sources::Session ? new SignalPipe({SIGTERM, SIGHUP}, this)
                                             : new SignalPipe({SIGINT, SIGTERM, SIGHUP}, this);
    if (const Result<void, int> listening = pipe->listening(); !listening.ok())
        m_errorNumber = listening.fault();
    connect(pipe, &SignalPipe::delivered, this, [this](int signalNumber) {
        m_signalNumber = signalNumber;
        emit delivered(signalNumber);
    });
}

Result<void, int> ShutdownRequest::listening() const
{
    if (m_errorNumber != 0)
        return failure(m_errorNumber);
    return {};
}

} // namespace Vorquell

#else

namespace Vorquell {

ShutdownRequest::ShutdownRequest(Sources, QObject* parent) : QObject(parent)
{
}

Result<void, int> ShutdownRequest::listening() const
{
    return {};
}

} // namespace Vorquell

#endif
