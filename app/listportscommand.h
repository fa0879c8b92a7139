// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace Vorquell {

// Handles `--list-ports [--json]` before any window exists, so the listing runs without a
// display. Returns the exit status when the arguments ask for the listing, nothing otherwise.
std::optional<int> runListPortsCommand(int& argc, char** argv);

} // namespace Vorquell
