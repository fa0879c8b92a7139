// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Vorquell {

// The exit statuses every program shares, the window's command-line modes as much as the
// tools; each program names its others.
enum CommonExitStatus
{
    ExitSuccess = 0,
    ExitBadArguments = 2
};

// A program that a signal ends exits as a shell reports a process the signal killed.
constexpr int exitStatusForSignal(int signalNumber)
{
    return 128 + signalNumber;
}

} // namespace Vorquell
