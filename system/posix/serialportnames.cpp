// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/serialportnames.h"

namespace Vorquell {

bool systemNumbersSerialPorts()
{
    return false;
}

QString systemSerialPortName(int)
{
    return QString();
}

} // namespace Vorquell
