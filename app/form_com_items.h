// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardconfiguration.h"

namespace Vorquell {

// Which item of a control stands for which value: the control-state rules ask here rather than
// count items themselves.
int itemOfFamily(OutputFamily family);
int itemOfSource(DataSource source);
int itemOfPulse(PulseChoice pulse);
// The pulse lists' item that offers this many 50 µs units.
int itemOfPulseUnits(int units);

} // namespace Vorquell
