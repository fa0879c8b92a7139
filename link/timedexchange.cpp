// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/timedexchange.h"

#include "link/apdcomport.h"
#include "link/exchangelog.h"
#include "protocol/exchangelogline.h"
#include "protocol/hexcodec.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace Vorquell {

using namespace std::chrono;

// One wait's event loop: it wakes on a byte, its timer or an abort, is the loop abortWait() ends
// and isWaiting() sees while it runs, and the outermost one announces itself (waitingChanged).
class TimedExchange::WaitScope
{
public:
    explicit WaitScope(TimedExchange& exchange) : m_exchange(exchange), m_outer(exchange.m_loop)
    {
        m_wake.setTimerType(Qt::PreciseTimer);
        m_wake.setSingleShot(true);
        QObject::connect(&m_wake, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        QObject::connect(&exchange, &TimedExchange::chunkReceived, &m_loop, &QEventLoop::quit);
        exchange.m_loop = &m_loop;
        exchange.m_abort.reset();
        if (!m_outer)
            emit exchange.waitingChanged(true);
    }

    ~WaitScope()
    {
        m_exchange.m_loop = m_outer;
        if (!m_outer)
            emit m_exchange.waitingChanged(false);
    }

    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

    // Until the next byte, the timer or an abort.
    void sleep(milliseconds duration)
    {
        m_wake.start(duration);
        m_loop.exec();
    }

private:
    TimedExchange& m_exchange;
    QEventLoop* const m_outer;
    QEventLoop m_loop;
    QTimer m_wake;
};

TimedExchange::TimedExchange(TApdComPort& port, ExchangeLog& log) : m_port(port), m_log(log)
{
}

void TimedExchange::Trigger(quint16 msg, quint16 data)
{
    if (msg != TApdComPort::DataAvailableTrigger)
        return;
    const Result<QByteArray, LinkProblem> chunk = m_port.GetBlock(data);
    if (!chunk.ok())
        return;
    m_lastRecvTime = QDateTime::currentDateTime();
    // A device that talks without end must not grow the program without bound. While nobody
    // listens the newest bytes tell what it is doing now; a wait judges the first ones.
    if (isWaiting()) {
        const qsizetype room = std::max<qsizetype>(WaitKeep - m_recvBuffer.size(), 0);
        m_recvBuffer.append(chunk.value().left(room));
        m_leftOut += std::max<qsizetype>(chunk.value().size() - room, 0);
    } else {
        m_recvBuffer.append(chunk.value());
        if (m_recvBuffer.size() > IdleKeep) {
            m_leftOut += m_recvBuffer.size() - IdleKeep;
            m_recvBuffer.remove(0, m_recvBuffer.size() - IdleKeep);
        }
    }
    emit chunkReceived();
}

QString TimedExchange::receivedLogData() const
{
    return receivedLogText(m_recvBuffer, m_leftOut);
}

Result<void, LinkProblem> TimedExchange::send(const QByteArray& bytes)
{
    m_recvBuffer.clear();
    m_leftOut = 0;
    const Result<void, LinkProblem> sent = m_port.PutString(bytes);
    // Both limits count from the moment the bytes are on the line, with nothing in between.
    m_sentAt = Clock::now();
    m_sendTime = QDateTime::currentDateTime();
    return sent;
}

WaitEnd TimedExchange::waitFor(const std::function<bool(const QByteArray&)>& complete)
{
    WaitScope wait(*this);
    for (;;) {
        const auto elapsed = Clock::now() - m_sentAt;
        if (elapsed >= m_limits.limit)
            return WaitEnd::Timeout;
        const auto next = elapsed <= m_limits.firstLook ? m_limits.firstLook : m_limits.limit;
        const auto sleep = std::max(ceil<milliseconds>(next - elapsed), milliseconds(1));
        wait.sleep(sleep);
        if (m_abort)
            return *m_abort;
        if (!complete(m_recvBuffer))
            continue;
        // Timers have millisecond grain and may fire a fraction early: a reply already complete
        // waits out that fraction here rather than a whole further millisecond asleep.
        const auto early = m_limits.firstLook - (Clock::now() - m_sentAt);
        if (early >= nanoseconds::zero() && early < milliseconds(1)) {
            while (Clock::now() - m_sentAt <= m_limits.firstLook) {
            }
        }
        if (Clock::now() - m_sentAt > m_limits.firstLook)
            return WaitEnd::Reply;
    }
}

WaitEnd TimedExchange::waitQuiet(milliseconds quiet, milliseconds cap)
{
    WaitScope wait(*this);
    m_recvBuffer.clear();
    m_leftOut = 0;
    const auto start = Clock::now();
    auto lastByte = start;
    qint64 seen = 0;
    for (;;) {
        const auto now = Clock::now();
        if (m_recvBuffer.size() + m_leftOut != seen) {
            seen = m_recvBuffer.size() + m_leftOut;
            lastByte = now;
        }
        if (m_abort)
            return *m_abort;
        if (now >= lastByte + quiet)
            return WaitEnd::Reply;
        if (now >= start + cap)
            return WaitEnd::Timeout;
        const auto end = std::min(lastByte + quiet, start + cap);
        wait.sleep(std::max(ceil<milliseconds>(end - now), milliseconds(1)));
    }
}

Result<WaitEnd, LinkProblem> TimedExchange::SendAndWait(const QByteArray& bytes,
                                                        const std::function<void()>& whileOut)
{
    if (Result<void, LinkProblem> sent = send(bytes); !sent.ok())
        return failure(sent.fault());
    if (Result<void, LinkProblem> logged =
            m_log.WriteLogLine(BytesToHex(bytes), LogSendDirection, ExchangeLog::timeText(m_sendTime));
        !logged.ok())
        return failure(logged.fault());
    if (whileOut) {
        whileOut();
        // Work that outlasted the wait leaves an answer that can no longer be told in time from
        // one too late: the bytes are asked again, on a line cleared of what came meanwhile.
        if (Clock::now() - m_sentAt >= m_limits.limit) {
            m_port.discardInput();
            return SendAndWait(bytes);
        }
    }
    const WaitEnd end = waitFor([](const QByteArray& buffer) { return !buffer.isEmpty(); });
    if (end != WaitEnd::Reply)
        return end;
    if (Result<void, LinkProblem> logged =
            m_log.WriteLogLine(receivedLogData(), LogReceiveDirection, ExchangeLog::timeText(m_lastRecvTime));
        !logged.ok())
        return failure(logged.fault());
    return end;
}

void TimedExchange::abortWait(WaitEnd reason)
{
    if (!m_loop)
        return;
    m_abort = reason;
    m_loop->quit();
}

} // namespace Vorquell
