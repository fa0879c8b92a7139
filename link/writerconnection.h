// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/apdcomport.h"
#include "link/linkproblem.h"
#include "system/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Vorquell {

class TimedExchange;

// The port choice of the open command: 0 searches, 1 to HighestPortNumber names one port.
constexpr int AutoPortChoice = 0;
constexpr int HighestPortNumber = 12;

// One port the attempt tried.
struct PortAttempt
{
    int port = 0;
    std::optional<PortOpenFailure> openFailure; // set: it did not open
    QString path;                               // opened: the device it opened
    QByteArray probeReply;                      // opened: what the probe got instead of the ack
    bool lineLost = false;                      // opened: the line was lost while the probe waited
};

struct ConnectResult
{
    int port = 0;                // the port whose writer answered; 0 when none did
    bool closing = false;        // the program closed during the attempt
    QList<PortAttempt> attempts; // every port tried, in order
    // The chosen port's attempt was ended by an error of its own (the log could not be written,
    // say) rather than by the line.
    std::optional<LinkProblem> error;

    bool connected() const { return port != 0; }
    // The last port that could not be opened, and why.
    std::optional<PortOpenFailure> lastOpenFailure() const;
};

// Closes the port, then opens port n; false (with the failure noted on the port) when it
// cannot be opened.
bool tryOpenPort(TApdComPort& port, quint16 n);

// Connects to the card writer: on the chosen port, or on the first of COM1 to COM12 that
// opens and answers the probe. A chosen port's error is noted in ConnectResult::error; a
// search notes only the openings, so an error while probing an opened port ends it as the
// failure, with that port left open. `closing` is asked before each port of a search;
// `beforeProbe`, when given, once a port has opened and before its probe, and false from it ends
// the attempt as closing.
Result<ConnectResult, LinkProblem> connectWriter(TApdComPort& port, TimedExchange& exchange, int choice,
                                                 const std::function<bool()>& closing,
                                                 const std::function<bool()>& beforeProbe = {});

} // namespace Vorquell
