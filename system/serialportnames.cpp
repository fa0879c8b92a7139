// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/serialportnames.h"

namespace Vorquell {

// The answer is fixed at compile time: on Windows 3 gives COM3, elsewhere every number gives an
// empty name.
bool systemNumbersSerialPorts()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString systemSerialPortName(int n)
{
    return systemNumbersSerialPorts() ? QStringLiteral("COM%1").arg(n) : QString();
}

} // namespace Vorquell
