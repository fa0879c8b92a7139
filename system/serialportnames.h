// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the system names serial ports by number.
namespace Vorquell {

// Whether the system numbers its serial ports itself, as Windows does: port n is COMn there,
// and neither COMn entries nor the order of the system's list decide what a number means.
bool systemNumbersSerialPorts();

// The system's own name for serial port n where it numbers them; empty elsewhere.
QString systemSerialPortName(int n);

} // namespace Vorquell
