#include "simulatedwriter.h"

#include "configdecoder.h"
#include "configframe.h"
#include "hexcodec.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Vorquell::Protocol;

namespace {

QString resultText(quint8 result)
{
    const QString code = QStringLiteral("result ") + BytesToHex(QByteArray(1, static_cast<char>(result)));
    switch (result) {
    case ResultWritten:
        return code + QStringLiteral(", card written");
    case ResultFailed:
        return code + QStringLiteral(", write failed");
    }
    return code + QStringLiteral(", an unexpected result");
}

QString busyWith(SimulatedWriter::State state)
{
    switch (state) {
    case SimulatedWriter::State::Idle:
        break;
    case SimulatedWriter::State::Writing:
        return QStringLiteral("while writing the card");
    case SimulatedWriter::State::AwaitingAck:
        return QStringLiteral("while waiting for the acknowledgement");
    case SimulatedWriter::State::Replying:
        return QStringLiteral("while replying");
    }
    return QStringLiteral("outside a frame");
}

void makeLimit(QTimer& timer)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
}

} // namespace

SimulatedWriter::SimulatedWriter(int fd, const WriterBehaviour& behaviour, QObject* parent)
    : QObject(parent), m_fd(fd), m_behaviour(behaviour)
{
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimulatedWriter::readLine);
    for (QTimer* timer : {&m_stallTimer, &m_startTimer, &m_ackTimer, &m_splitTimer})
        makeLimit(*timer);
    connect(&m_stallTimer, &QTimer::timeout, this, &SimulatedWriter::dropStalledFrame);
    connect(&m_startTimer, &QTimer::timeout, this, &SimulatedWriter::sendStartByte);
    connect(&m_ackTimer, &QTimer::timeout, this, &SimulatedWriter::giveUpOnAck);
    connect(&m_splitTimer, &QTimer::timeout, this, &SimulatedWriter::sendRest);
    m_stallTimer.setInterval(StallLimit);
    m_ackTimer.setInterval(AckLimit);
}

QByteArray SimulatedWriter::Reply(quint8 result)
{
    QByteArray reply;
    reply.append(static_cast<char>(StartByte));
    reply.append(static_cast<char>(result));
    reply.append(static_cast<char>(FrameCommandWrite));
    reply.append(static_cast<char>(StartByte ^ result ^ FrameCommandWrite));
    reply.append(static_cast<char>(FrameEnd));
    return reply;
}

void SimulatedWriter::readLine()
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                take(buf[i]);
                // The rest of what came in one piece with a broken frame is that frame's tail:
                // read on, it could pass for a probe or an acknowledgement.
                if (m_tailOfBadFrame) {
                    m_tailOfBadFrame = false;
                    if (i + 1 < n)
                        tell(QStringLiteral("ignored %1 bytes that came with the bad frame").arg(n - i - 1));
                    break;
                }
            }
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        // The other end is gone for good; a notifier left on would fire without end.
        m_notifier->setEnabled(false);
        flushIgnored();
        tell(QStringLiteral("line closed"));
        return;
    }
    flushIgnored();
}

void SimulatedWriter::take(char byte)
{
    const auto value = static_cast<quint8>(byte);
    switch (m_state) {
    case State::Idle:
        if (m_reader.state() == FrameReader::State::Hunting && value != FrameStart) {
            if (value == ProbeByte)
                answerProbe();
            else
                ++m_ignored;
            return;
        }
        for (const FrameVerdict& verdict : m_reader.feed(QByteArray(1, byte)))
            judge(verdict);
        if (m_reader.state() == FrameReader::State::Hunting)
            m_stallTimer.stop();
        else
            m_stallTimer.start();
        return;
    case State::AwaitingAck:
        if (value == AckByte) {
            m_ackTimer.stop();
            tell(QStringLiteral("acknowledgement 06 received"));
            sendReply();
            return;
        }
        if (value == ProbeByte) {
            // The program gave up on this write and starts afresh.
            m_ackTimer.stop();
            tell(QStringLiteral("probe instead of the acknowledgement: write abandoned"));
            setState(State::Idle);
            answerProbe();
            return;
        }
        ++m_ignored;
        return;
    case State::Writing:
    case State::Replying:
        ++m_ignored;
        return;
    }
}

void SimulatedWriter::judge(const FrameVerdict& verdict)
{
    if (verdict.good()) {
        tell(QStringLiteral("frame ok"));
        for (const QString& line : DescribeConfig(verdict.record()))
            tell(QStringLiteral("  ") + line);
    } else {
        tell(QStringLiteral("frame bad (%1 bytes): %2").arg(verdict.bytes.size()).arg(verdict.fault));
    }
    if (m_behaviour.silent) {
        tell(QStringLiteral("not answered (silent)"));
        return;
    }
    m_reader.dropPartial();
    m_tailOfBadFrame = !verdict.good();
    m_result = verdict.good() ? m_behaviour.goodResult : ResultFailed;
    setState(State::Writing);
    if (m_behaviour.startDelay.count() > 0)
        m_startTimer.start(m_behaviour.startDelay);
    else
        sendStartByte();
}

void SimulatedWriter::answerProbe()
{
    if (m_behaviour.silent) {
        tell(QStringLiteral("probe 02 not answered (silent)"));
        return;
    }
    send(m_behaviour.probeReply);
    tell(QStringLiteral("probe 02 answered ") + BytesToHex(m_behaviour.probeReply));
}

void SimulatedWriter::sendStartByte()
{
    send(QByteArray(1, static_cast<char>(StartByte)));
    setState(State::AwaitingAck);
    m_ackTimer.start();
    if (m_behaviour.startDelay.count() > 0)
        tell(QStringLiteral("start byte 02 sent after %1 ms").arg(m_behaviour.startDelay.count()));
    else
        tell(QStringLiteral("start byte 02 sent"));
}

void SimulatedWriter::sendReply()
{
    QByteArray reply = Reply(m_result);
    if (m_behaviour.shortReply)
        reply.chop(1);
    if (!m_behaviour.splitReplyGap) {
        send(reply);
        tell(QStringLiteral("reply sent: %1 (%2)").arg(BytesToHex(reply), resultText(m_result)));
        setState(State::Idle);
        return;
    }
    const QByteArray first = reply.left(2);
    m_replyRest = reply.mid(2);
    send(first);
    setState(State::Replying);
    m_splitTimer.start(*m_behaviour.splitReplyGap);
    tell(QStringLiteral("reply, first piece sent: ") + BytesToHex(first));
}

void SimulatedWriter::sendRest()
{
    send(m_replyRest);
    tell(QStringLiteral("reply, second piece sent after %1 ms: %2 (%3)")
             .arg(m_behaviour.splitReplyGap->count())
             .arg(BytesToHex(m_replyRest), resultText(m_result)));
    m_replyRest.clear();
    setState(State::Idle);
}

void SimulatedWriter::dropStalledFrame()
{
    if (m_reader.state() == FrameReader::State::Hunting)
        return;
    tell(QStringLiteral("partial frame of %1 bytes dropped: no byte for %2 ms")
             .arg(m_reader.pendingBytes())
             .arg(StallLimit.count()));
    m_reader.dropPartial();
}

void SimulatedWriter::giveUpOnAck()
{
    tell(QStringLiteral("no acknowledgement within %1 ms: write abandoned").arg(AckLimit.count()));
    setState(State::Idle);
}

void SimulatedWriter::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            tell(QStringLiteral("could not send %1: %2")
                     .arg(BytesToHex(bytes.mid(done)), QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        done += n;
    }
}

// Bytes ignored so far are told as ignored in the state that ignored them.
void SimulatedWriter::setState(State state)
{
    flushIgnored();
    m_state = state;
}

void SimulatedWriter::tell(const QString& line)
{
    flushIgnored();
    emit event(line);
}

void SimulatedWriter::flushIgnored()
{
    if (m_ignored == 0)
        return;
    // A count only: stray bytes may be pieces of a record, key and password included.
    const QString line = QStringLiteral("ignored %1 byte%2 %3")
                             .arg(m_ignored)
                             .arg(m_ignored == 1 ? "" : "s")
                             .arg(busyWith(m_state));
    m_ignored = 0;
    emit event(line);
}
