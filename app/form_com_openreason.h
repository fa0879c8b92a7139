// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Vorquell {

class TStatusBar;

// Puts the reason for a failed opening where the operator looks: the port panel's tooltip,
// and one line on standard error. The panel's own text stays the window's.
void showOpenFailureReason(TStatusBar& bar, int panel, const QString& reason);

} // namespace Vorquell
