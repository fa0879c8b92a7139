// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>

namespace Vorquell {

// A raw pseudo-terminal pair standing in for a serial line: a program opens serialEnd() as its
// port, and whoever holds deviceEnd() plays the device. The serial end is held open too, so its
// node stays while a program opens and closes it.
class PseudoTerminal
{
public:
    // Opens a fresh pair; isValid() tells whether that worked.
    PseudoTerminal();

    bool isValid() const { return m_device.isValid(); }
    // The error number of a failed open.
    int error() const { return m_error; }
    // Non-blocking, so a reader driven by the event loop never stalls it.
    int deviceEnd() const { return m_device.get(); }
    QString serialEnd() const { return m_serialEnd; }

    // Closes both ends: the serial end's node goes away as an unplugged adapter's does.
    void close();

private:
    FileDescriptor m_device;
    FileDescriptor m_serial;
    QString m_serialEnd;
    int m_error = 0;
};

} // namespace Vorquell
