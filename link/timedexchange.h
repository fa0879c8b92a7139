// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/linkproblem.h"
#include "system/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

class QEventLoop;

namespace Vorquell {

class TApdComPort;
class ExchangeLog;

// The two limits of every wait for the card writer, counted from the send.
struct WaitLimits
{
    std::chrono::milliseconds firstLook{20}; // the buffer is looked at only strictly later
    std::chrono::milliseconds limit{1500};   // the wait gives up at this moment
};

// How a wait for the card writer ended.
enum class WaitEnd
{
    Reply,
    Timeout,
    PortLost,
    Closing
};

// Sends to the card writer and waits for its reply: the buffer is first looked at strictly
// later than 20 ms after the send, and the wait gives up 1500 ms after it. Both limits run
// on a monotonic clock; the stamps kept for the log are wall-clock readings. The wait sleeps
// in the event loop until a byte, an event or the next limit, so it costs next to no CPU.
class TimedExchange : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    // Bytes kept while no wait runs; the next send discards them anyway.
    static constexpr qsizetype IdleKeep = 4096;
    // Bytes a wait keeps from its start; the rest are only counted. Every judgement needs the
    // first few, and at 9600 baud a writer sends fewer than this in the longest wait, so only
    // a device that floods the line loses any.
    static constexpr qsizetype WaitKeep = 4096;

    TimedExchange(TApdComPort& port, ExchangeLog& log);

    // The data-available handler: moves the waiting bytes into the receive buffer. A failure
    // while taking them drops the chunk and leaves buffer and stamp as they were. While no
    // wait runs only the newest IdleKeep bytes stay; while one runs, only the first WaitKeep.
    void Trigger(quint16 msg, quint16 data);

    // Empties the buffer, hands the bytes to the line and stamps that moment; fails as the port
    // does.
    Result<void, LinkProblem> send(const QByteArray& bytes);

    // Waits, pass after pass, until `complete` accepts the buffer at a look, or the limit,
    // or an abort.
    WaitEnd waitFor(const std::function<bool(const QByteArray&)>& complete);

    // Waits until nothing has arrived for `quiet` (Reply), or `cap` has passed (Timeout), or an
    // abort; the bytes that arrived meanwhile are in the buffer, as far as kept. Clears the
    // buffer first.
    WaitEnd waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds cap);

    // Send, log the send, wait for at least one byte, log the reply. A send or a log line that
    // fails ends it there. `whileOut`, when given, runs once the bytes are out and before the
    // wait, within the wait's time: the reply is judged at the same moments either way. When it
    // runs past the limit the bytes are sent once more, and that send is judged without it.
    Result<WaitEnd, LinkProblem> SendAndWait(const QByteArray& bytes,
                                             const std::function<void()>& whileOut = {});

    bool isWaiting() const { return m_loop != nullptr; }
    // Ends the running wait at once with this reason (device lost, window closing).
    void abortWait(WaitEnd reason);

    const TApdComPort& port() const { return m_port; }
    TApdComPort& port() { return m_port; }
    // The card writer's limits unless set otherwise; shorter ones keep test suites quick.
    void setLimits(const WaitLimits& limits) { m_limits = limits; }
    WaitLimits limits() const { return m_limits; }

    Clock::time_point sentAt() const { return m_sentAt; }
    const QByteArray& receiveBuffer() const { return m_recvBuffer; }
    // Bytes that arrived since the buffer was last emptied and were not kept.
    qint64 leftOut() const { return m_leftOut; }
    // The buffer as a log line's data, saying how many bytes were left out.
    QString receivedLogData() const;
    QDateTime sendTime() const { return m_sendTime; }
    QDateTime lastReceiveTime() const { return m_lastRecvTime; }

signals:
    void chunkReceived();
    // The outermost wait starts (true) or ends (false): commands that must not run inside a
    // wait can look disabled meanwhile.
    void waitingChanged(bool waiting);

private:
    class WaitScope;
    TApdComPort& m_port;
    ExchangeLog& m_log;
    QByteArray m_recvBuffer;
    qint64 m_leftOut = 0;
    QDateTime m_sendTime;
    QDateTime m_lastRecvTime;
    WaitLimits m_limits;
    Clock::time_point m_sentAt{};
    QEventLoop* m_loop = nullptr;
    std::optional<WaitEnd> m_abort;
};

} // namespace Vorquell
