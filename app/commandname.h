// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Vorquell {

// The name the program was started by, as the user typed it (vorquell-mastercard for the
// installed link, Form_Com_Prg for the program itself), for --version.
QString commandTyped();

// "command version" on standard output, as --version answers.
void printCommandVersion();

} // namespace Vorquell
