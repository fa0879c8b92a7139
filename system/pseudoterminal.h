// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace Vorquell {

// A raw pseudo-terminal pair standing in for a serial line: a program opens serialEnd() as its
// port, and whoever holds deviceEnd() plays the device. The serial end is held open too, so its
// node stays while a program opens and closes it.
//
// A serial port opens its line exclusively and gives that up when it closes: a program killed
// with the line open never does, and a real adapter forgets it with its last close, which a pty's
// serial end held open here never sees. So each time a program closes the serial end, the event
// loop of the thread that made the pair lets the line be opened again.
class PseudoTerminal
{
public:
    // Opens a fresh pair; isValid() tells whether that worked.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return m_device.isValid(); }
    // Why the pair could not be opened.
    SystemError error() const { return m_error; }
    // Non-blocking, so a reader driven by the event loop never stalls it.
    const FileHandle& deviceEnd() const { return m_device; }
    QString serialEnd() const { return m_serialEnd; }
    // Called when a program closed the line still holding it exclusively, as one that died does,
    // and the hold has been let go.
    void onHoldReleased(std::function<void()> released) { m_released = std::move(released); }

    // Closes both ends: the serial end's node goes away as an unplugged adapter's does.
    void close();

private:
    void releaseAfterClose();

    FileHandle m_device;
    FileHandle m_closes; // told of every close of the serial end
    std::unique_ptr<QSocketNotifier> m_closeNotifier;
    std::function<void()> m_released;
    FileHandle m_serial;
    QString m_serialEnd;
    SystemError m_error;
};

// Tells through the event loop when bytes wait on the handle, which must outlive it.
QSocketNotifier* newReadNotifier(const FileHandle& file, QObject* parent);

} // namespace Vorquell
