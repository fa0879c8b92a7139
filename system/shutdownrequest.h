// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"
#include "system/systemerror.h"

#include <QObject>
#include <QString>
#include <functional>

namespace Vorquell {

// The system asking the program to end, as an event of the event loop: on POSIX systems
// SIGINT (Ctrl+C), SIGTERM and SIGHUP (a shutdown, a logout, the terminal closed); on Windows
// the console's Ctrl+C (as SIGINT), Ctrl+Break (SIGBREAK), and its close, a logoff or a
// shutdown (SIGTERM).
class ShutdownRequest : public QObject
{
    Q_OBJECT

public:
    // Listens for as long as it lives; one at a time in a process.
    explicit ShutdownRequest(QObject* parent = nullptr);
    ~ShutdownRequest() override;

    // The system's error when no request can be heard.
    Result<void, SystemError> listening() const { return m_listening; }
    bool raised() const { return m_signalNumber != 0; }
    // The signal that asked first; 0 before any. A program it ends exits with 128 plus this.
    int signalNumber() const { return m_signalNumber; }

    // What the program must finish before it ends, in words for the person ending the session;
    // empty while nothing. Where the system lets a program put off a logoff or a shutdown
    // (Windows), one asked while this names something is put off with these words shown, and
    // delivered, so that the program ends once the work is done. A signal cannot be put off.
    void setHold(std::function<QString()> hold) { m_hold = std::move(hold); }
    QString holdReason() const { return m_hold ? m_hold() : QString(); }

signals:
    // Once, for the first request.
    void delivered(int signalNumber);

private:
    Q_INVOKABLE void deliver(int signalNumber);

    Result<void, SystemError> m_listening;
    int m_signalNumber = 0;
    std::function<QString()> m_hold;
};

} // namespace Vorquell
