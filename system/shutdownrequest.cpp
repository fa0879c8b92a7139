// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/shutdownrequest.h"

namespace Vorquell {

// Records the first signal before emitting, so that slots already see raised() true; later ones
// are dropped.
void ShutdownRequest::deliver(int signalNumber)
{
    if (m_signalNumber != 0)
        return;
    m_signalNumber = signalNumber;
    emit delivered(signalNumber);
}

} // namespace Vorquell
