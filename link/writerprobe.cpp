// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/writerprobe.h"

#include "link/apdcomport.h"
#include "link/timedexchange.h"
#include "protocol/protocolconstants.h"

namespace Vorquell {

Result<ProbeEnd, LinkProblem> probeWriter(TimedExchange& exchange, const std::function<void()>& whileOut)
{
    const Result<WaitEnd, LinkProblem> waited =
        exchange.SendAndWait(QByteArray(1, char(Protocol::ProbeByte)), whileOut);
    if (!waited.ok())
        return failure(waited.fault());
    const WaitEnd end = waited.value();
    if (end == WaitEnd::Closing)
        return ProbeEnd::Closing;
    // An answer from a writer that is gone by the time it is judged connects to nothing; the
    // line is asked directly, as news of the hang-up may still wait behind the look's timer.
    if (end == WaitEnd::PortLost || !exchange.port().Open() || exchange.port().dropIfHungUp())
        return ProbeEnd::PortLost;
    if (end == WaitEnd::Reply && exchange.receiveBuffer() == QByteArray(1, char(Protocol::AckByte)))
        return ProbeEnd::Answered;
    return ProbeEnd::NotAnswered;
}

} // namespace Vorquell
