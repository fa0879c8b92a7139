// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/serialportnames.h"

namespace Vorquell {

bool systemNumbersSerialPorts()
{
    return true;
}

QString systemSerialPortName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

} // namespace Vorquell
