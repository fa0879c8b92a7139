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

TimedExchange::TimedExchange(TApdComPort& port, ExchangeLog& log) : m_port(port), m_log(log)
{
}

void TimedExchange::Trigger(quint16 msg, quint16 data)
{
    if (msg != TApdComPort::DataAvailableTrigger)
        return;
    try {
        const QByteArray chunk = m_port.GetBlock(data);
        m_lastRecvTime = QDateTime::currentDateTime();
        m_recvBuffer.append(chunk);
    } catch (...) {
        return;
    }
    // A device that talks while nobody listens must not grow the program without bound; the
    // newest bytes are the ones that tell what it is doing now.
    if (!isWaiting() && m_recvBuffer.size() > IdleKeep)
        m_recvBuffer.remove(0, m_recvBuffer.size() - IdleKeep);
    emit chunkReceived();
}

void TimedExchange::send(const QByteArray& bytes)
{
    m_recvBuffer.clear();
    m_sendTime = QDateTime::currentDateTime();
    m_sentAt = Clock::now();
    m_port.PutString(bytes);
}

WaitEnd TimedExchange::waitFor(const std::function<bool(const QByteArray&)>& complete)
{
    QEventLoop loop;
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TimedExchange::chunkReceived, &loop, &QEventLoop::quit);

    QEventLoop* const outer = m_loop;
    m_loop = &loop;
    m_abort.reset();
    struct Restore
    {
        TimedExchange* self;
        QEventLoop* outer;
        ~Restore()
        {
            self->m_loop = outer;
            if (!outer)
                emit self->waitingChanged(false);
        }
    } restore{this, outer};
    if (!outer)
        emit waitingChanged(true);

    for (;;) {
        const auto elapsed = Clock::now() - m_sentAt;
        if (elapsed >= m_limits.limit)
            return WaitEnd::Timeout;
        const auto next = elapsed <= m_limits.firstLook ? m_limits.firstLook : m_limits.limit;
        const auto sleep = std::max(ceil<milliseconds>(next - elapsed), milliseconds(1));
        wake.start(sleep);
        loop.exec();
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

QByteArray TimedExchange::waitQuiet(milliseconds quiet, milliseconds cap)
{
    QEventLoop loop;
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &TimedExchange::chunkReceived, &loop, &QEventLoop::quit);

    QEventLoop* const outer = m_loop;
    m_loop = &loop;
    m_abort.reset();
    struct Restore
    {
        TimedExchange* self;
        QEventLoop* outer;
        ~Restore() { self->m_loop = outer; }
    } restore{this, outer};

    m_recvBuffer.clear();
    const auto start = Clock::now();
    auto lastByte = start;
    qsizetype seen = 0;
    for (;;) {
        const auto now = Clock::now();
        if (m_recvBuffer.size() != seen) {
            seen = m_recvBuffer.size();
            lastByte = now;
        }
        const auto end = std::min(lastByte + quiet, start + cap);
        if (now >= end || m_abort)
            return m_recvBuffer;
        wake.start(std::max(ceil<milliseconds>(end - now), milliseconds(1)));
        loop.exec();
    }
}

WaitEnd TimedExchange::SendAndWait(const QByteArray& bytes)
{
    send(bytes);
    m_log.WriteLogLine(BytesToHex(bytes), LogSendDirection, ExchangeLog::timeText(m_sendTime));
    const WaitEnd end = waitFor([](const QByteArray& buffer) { return !buffer.isEmpty(); });
    if (end == WaitEnd::Reply)
        m_log.WriteLogLine(BytesToHex(m_recvBuffer), LogReceiveDirection,
                           ExchangeLog::timeText(m_lastRecvTime));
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
