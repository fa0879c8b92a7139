// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"
#include "system/systemerror.h"

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

namespace Vorquell {

// Signals as events: the handler only writes the signal's number to a pipe, which is safe in a
// handler, and the event loop, nested waits included, turns it into raised() and delivered().
// What runs goes on to its end.
class SignalPipe : public QObject
{
    Q_OBJECT

public:
    // Catches these signals for as long as it lives, then gives them back to the handlers they
    // had. One at a time in a process: the handler knows one pipe.
    explicit SignalPipe(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalPipe() override;

    // The system's error when nothing is caught (the pipe could not be made).
    Result<void, SystemError> listening() const;
    bool raised() const { return m_signalNumber != 0; }
    // The first signal caught; 0 before any.
    int signalNumber() const { return m_signalNumber; }

signals:
    // Once, for the first signal caught.
    void delivered(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_signals;
    SystemError m_error;
    int m_signalNumber = 0;
};

// A write to a line whose other end is gone fails with an error instead of ending the process:
// a program that plays the device outlives the programs that open it.
void ignoreBrokenPipes();

} // namespace Vorquell
