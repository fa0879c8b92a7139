#pragma once

#include "link/apdcomport.h"

#include <functional>
#include <optional>

namespace Vorquell {

class TimedExchange;

// The port choice of the open command: 0 searches, 1 to HighestPortNumber names one port.
constexpr int AutoPortChoice = 0;
constexpr int HighestPortNumber = 12;

struct ConnectResult
{
    int port = 0;         // the port whose writer answered; 0 when none did
    bool closing = false; // the program closed during the attempt
    // The last port that could not be opened, and why.
    std::optional<PortOpenFailure> lastOpenFailure;

    bool connected() const { return port != 0; }
};

// Closes the port, then opens port n; false (with the failure noted on the port) when it
// cannot be opened.
bool tryOpenPort(TApdComPort& port, quint16 n);

// Connects to the card writer: on the chosen port, or on the first of COM1 to COM12 that
// opens and answers the probe. A chosen port swallows every error; a search guards only
// the openings, so an error while probing an opened port ends it and passes to the caller.
// `closing` is asked before each port of a search.
ConnectResult connectWriter(TApdComPort& port, TimedExchange& exchange, int choice,
                            const std::function<bool()>& closing);

} // namespace Vorquell
