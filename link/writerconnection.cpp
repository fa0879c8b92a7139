// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/writerconnection.h"

#include "link/timedexchange.h"
#include "link/writerprobe.h"

namespace Vorquell {

namespace {

// Opens port n, noting the attempt and any failure in `result`.
bool openNoting(TApdComPort& port, quint16 n, ConnectResult& result)
{
    PortAttempt attempt;
    attempt.port = n;
    const bool opened = tryOpenPort(port, n);
    if (opened) {
        attempt.path = port.devicePath();
    } else {
        attempt.openFailure = port.lastOpenFailure();
    }
    // The attempt is added whether or not the port opened, and before any probe, because
    // noteProbeReply() writes into the last entry.
    result.attempts.append(attempt);
    return opened;
}

// What a probe that was not answered got instead, kept for the reason.
void noteProbeReply(const TimedExchange& exchange, ProbeEnd end, ConnectResult& result)
{
    result.attempts.last().probeReply = exchange.receiveBuffer();
    result.attempts.last().lineLost = end == ProbeEnd::PortLost;
}

} // namespace

std::optional<PortOpenFailure> ConnectResult::lastOpenFailure() const
{
    // Walks from the newest attempt back: if COM2 and COM5 failed to open and COM6 opened, the
    // failure of COM5 is returned.
    for (auto attempt = attempts.crbegin(); attempt != attempts.crend(); ++attempt) {
        if (attempt->openFailure)
            return attempt->openFailure;
    }
    return std::nullopt;
}

bool tryOpenPort(TApdComPort& port, quint16 n)
{
    // A search reuses this one port object for every number, so the previous device is closed
    // before the number changes.
    port.closePort();
    port.setComNumber(n);
    return port.openPort().ok();
}

Result<ConnectResult, LinkProblem> connectWriter(TApdComPort& port, TimedExchange& exchange, int choice,
                                                 const std::function<bool()>& closing,
                                                 const std::function<bool()>& beforeProbe)
{
    ConnectResult result;
    const auto readyToProbe = [&] {
        if (!beforeProbe || beforeProbe())
            return true;
        result.closing = true;
        return false;
    };
    if (choice != AutoPortChoice) {
        if (!openNoting(port, static_cast<quint16>(choice), result) || !readyToProbe())
            return result;
        const Result<ProbeEnd, LinkProblem> end = probeWriter(exchange);
        if (!end.ok()) {
            // Any error of the chosen port's attempt is a failed opening, and it is the reason,
            // not the line.
            result.error = end.fault();
            return result;
        }
        if (*end == ProbeEnd::Answered)
            result.port = choice;
        else
            noteProbeReply(exchange, *end, result);
        result.closing = *end == ProbeEnd::Closing;
        return result;
    }

    for (int n = 1; n <= HighestPortNumber; ++n) {
        if (closing && closing()) {
            result.closing = true;
            return result;
        }
        if (!openNoting(port, static_cast<quint16>(n), result))
            continue;
        if (!readyToProbe())
            return result;
        const Result<ProbeEnd, LinkProblem> end = probeWriter(exchange);
        if (!end.ok())
            return failure(end.fault());
        if (*end == ProbeEnd::Answered) {
            result.port = n;
            return result;
        }
        if (*end == ProbeEnd::Closing) {
            result.closing = true;
            return result;
        }
        noteProbeReply(exchange, *end, result);
    }
    return result;
}

} // namespace Vorquell
