// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"
#include "system/systemerror.h"

#include <QtGlobal>

// What the serial port component cannot ask through Qt: the driver's RS-485 direction control
// and whether the device hung up.
namespace Vorquell {

// An open port's own handle, as its serial port object gives it.
using LineHandle = qintptr;

// Lets the kernel raise RTS only while sending, where the driver offers it; a driver that
// does not leaves it to the adapter's own direction control, which is no failure. The system's
// error when the driver refused.
Result<void, SystemError> switchRtsWhileSending(LineHandle line);

// Whether the device hung up or failed, asked of the line itself without waiting.
bool lineHungUp(LineHandle line);

} // namespace Vorquell
