#include "link/writerconnection.h"

#include "link/writerprobe.h"

namespace Vorquell {

namespace {

// Opens port n, noting a failure in `result`.
bool openNoting(TApdComPort& port, quint16 n, ConnectResult& result)
{
    if (tryOpenPort(port, n))
        return true;
    result.lastOpenFailure = port.lastOpenFailure();
    return false;
}

} // namespace

bool tryOpenPort(TApdComPort& port, quint16 n)
{
    try {
        port.setOpen(false);
        port.setComNumber(n);
        port.setOpen(true);
        return true;
    } catch (...) {
        return false;
    }
}

ConnectResult connectWriter(TApdComPort& port, TimedExchange& exchange, int choice,
                            const std::function<bool()>& closing)
{
    ConnectResult result;
    if (choice != AutoPortChoice) {
        try {
            if (!openNoting(port, static_cast<quint16>(choice), result))
                return result;
            const ProbeEnd end = probeWriter(exchange);
            if (end == ProbeEnd::Answered)
                result.port = choice;
            result.closing = end == ProbeEnd::Closing;
        } catch (...) {
            // The chosen port's whole attempt is guarded: any error is a failed opening.
        }
        return result;
    }

    for (int n = 1; n <= HighestPortNumber; ++n) {
        if (closing && closing()) {
            result.closing = true;
            return result;
        }
        if (!openNoting(port, static_cast<quint16>(n), result))
            continue;
        const ProbeEnd end = probeWriter(exchange);
        if (end == ProbeEnd::Answered) {
            result.port = n;
            return result;
        }
        if (end == ProbeEnd::Closing) {
            result.closing = true;
            return result;
        }
    }
    return result;
}

} // namespace Vorquell
