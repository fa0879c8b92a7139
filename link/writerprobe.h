// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/linkproblem.h"
#include "system/result.h"

#include <functional>

namespace Vorquell {

class TimedExchange;

// How the probe that opens every connection and every write ended.
enum class ProbeEnd
{
    Answered,    // exactly the acknowledge byte at the look that ended the wait
    NotAnswered, // silence, another byte, or more than the one byte
    PortLost,    // the port went away during the wait, whatever had arrived
    Closing      // the wait was ended because the program is closing
};

// Sends the probe byte with SendAndWait and judges what the wait ended with; `whileOut` runs as
// there. Fails as sending or logging does.
Result<ProbeEnd, LinkProblem> probeWriter(TimedExchange& exchange,
                                          const std::function<void()>& whileOut = {});

} // namespace Vorquell
