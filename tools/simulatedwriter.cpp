// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/simulatedwriter.h"

#include "protocol/configdecoder.h"
#include "protocol/configframe.h"
#include "protocol/hexcodec.h"
#include "system/fileaccess.h"
#include "system/pseudoterminal.h"
#include "tools/words/protocolwords.h"
#include "tools/words/recordwords.h"

#include <QSocketNotifier>

namespace Vorquell {

using namespace Protocol;

namespace {

// The hex code comes first and is given for any value, because a good frame is answered with
// whatever result the behaviour sets, which need not be one of the two named here.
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

// Completes the "ignored N bytes" line. Idle breaks out to the last return, since take() counts a
// byte as ignored in that state only when the reader is in no frame.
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
    // Single shot, so each handler starts its timer again only if there is more to wait for. Qt's
    // default coarse timers may be off by some five percent, too much for pacing bytes.
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
}

// Timers count whole milliseconds: round up, so nothing happens before its moment.
void startAt(QTimer& timer, LinePace::Clock::time_point moment)
{
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(moment - LinePace::Clock::now());
    // A moment already past gives a negative wait, which is raised to zero so that the timer fires
    // on the next pass of the event loop.
    timer.start(std::max(wait, std::chrono::milliseconds(0)));
}

} // namespace

SimulatedWriter::SimulatedWriter(const FileHandle& line, const WriterBehaviour& behaviour, QObject* parent)
    : QObject(parent), m_line(line), m_behaviour(behaviour), m_inPace(behaviour.baud),
      m_outPace(behaviour.baud)
{
    // readLine() reads on until nothing is waiting, and on a blocking descriptor that last read
    // would hold up the event loop.
    makeNonBlocking(m_line);
    m_notifier = newReadNotifier(m_line, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimulatedWriter::readLine);
    for (QTimer* timer :
         {&m_stallTimer, &m_startTimer, &m_ackTimer, &m_splitTimer, &m_arrivalTimer, &m_departureTimer})
        makeLimit(*timer);
    connect(&m_arrivalTimer, &QTimer::timeout, this, &SimulatedWriter::takeArrived);
    connect(&m_departureTimer, &QTimer::timeout, this, &SimulatedWriter::putOnLine);
    connect(&m_stallTimer, &QTimer::timeout, this, &SimulatedWriter::dropStalledFrame);
    connect(&m_startTimer, &QTimer::timeout, this, &SimulatedWriter::sendStartByte);
    connect(&m_ackTimer, &QTimer::timeout, this, &SimulatedWriter::giveUpOnAck);
    connect(&m_splitTimer, &QTimer::timeout, this, &SimulatedWriter::sendRest);
    // These two limits are fixed, so take() and sendStartByte() start them without an argument.
    // The other timers are given their wait at each start.
    m_stallTimer.setInterval(StallLimit);
    m_ackTimer.setInterval(AckLimit);
}

void SimulatedWriter::setBehaviour(const WriterBehaviour& behaviour)
{
    // A new LinePace forgets when the line is next free, so the paces are replaced only when the
    // speed changes. Bytes already queued keep the moments they were given.
    if (behaviour.baud != m_behaviour.baud) {
        m_inPace = LinePace(behaviour.baud);
        m_outPace = LinePace(behaviour.baud);
    }
    m_behaviour = behaviour;
}

QByteArray SimulatedWriter::Reply(quint8 result)
{
    QByteArray reply;
    reply.append(static_cast<char>(StartByte));
    reply.append(static_cast<char>(result));
    reply.append(static_cast<char>(Protocol::FrameCommandWrite));
    // The check byte is the XOR of the three bytes before it, so those four XORed together give 0.
    reply.append(static_cast<char>(StartByte ^ result ^ Protocol::FrameCommandWrite));
    reply.append(static_cast<char>(Protocol::FrameEnd));
    return reply;
}

// Reads whatever is there at once, so the pty never fills, and acts on each byte when a line
// of the chosen speed would have delivered it.
void SimulatedWriter::readLine()
{
    for (;;) {
        const WaitingBytes read = readWaiting(m_line, 512);
        if (!read.bytes.isEmpty()) {
            const auto now = LinePace::Clock::now();
            ++m_chunks;
            // The whole read shares one `now` and the pace spreads it out: at 9600 baud on a free
            // line, three bytes fall due about 1.04, 2.08 and 3.13 ms later. The shared chunk
            // number lets takeArrived() find what came together.
            for (const char byte : read.bytes)
                m_arriving.push_back({m_inPace.arrival(now), byte, m_chunks});
            continue;
        }
        // Looked at only once a read brings no bytes, so what was sent before the close is queued
        // first.
        if (!read.ended)
            break;
        // The other end is gone for good; a notifier left on would fire without end.
        m_notifier->setEnabled(false);
        takeArrived();
        tell(QStringLiteral("line closed"));
        return;
    }
    takeArrived();
}

void SimulatedWriter::takeArrived()
{
    const auto now = LinePace::Clock::now();
    while (!m_arriving.empty() && m_arriving.front().at <= now) {
        // A copy, because the entry is popped before its byte and chunk number are used.
        const Arriving arrived = m_arriving.front();
        m_arriving.pop_front();
        take(arrived.byte);
        // The rest of what came in one piece with a broken frame is that frame's tail: read on,
        // it could pass for a probe or an acknowledgement.
        if (m_tailOfBadFrame) {
            m_tailOfBadFrame = false;
            qsizetype tail = 0;
            // Goes by chunk number and not by moment, so tail bytes that are not yet due are
            // dropped too. Bytes of a later read stay queued.
            while (!m_arriving.empty() && m_arriving.front().chunk == arrived.chunk) {
                m_arriving.pop_front();
                ++tail;
            }
            if (tail > 0)
                tell(QStringLiteral("ignored %1 bytes that came with the bad frame").arg(tail));
        }
    }
    flushIgnored();
    if (!m_arriving.empty())
        startAt(m_arrivalTimer, m_arriving.front().at);
}

void SimulatedWriter::take(char byte)
{
    const auto value = static_cast<quint8>(byte);
    switch (m_state) {
    case State::Idle:
        // A probe counts only between frames. Inside one, the same value is frame data and must
        // reach the reader.
        if (m_reader.state() == FrameReader::State::Hunting && value != Protocol::FrameStart) {
            if (value == ProbeByte)
                answerProbe();
            else
                ++m_ignored;
            return;
        }
        for (const FrameVerdict& verdict : m_reader.feed(QByteArray(1, byte)))
            judge(verdict);
        // Each byte that leaves a frame open restarts the timer, so StallLimit bounds the gap
        // between two bytes, not the length of the whole frame.
        if (m_reader.state() == FrameReader::State::Hunting)
            m_stallTimer.stop();
        else
            m_stallTimer.start();
        return;
    case State::AwaitingAck:
        if (value == AckByte) {
            // Left running, the timer would later call giveUpOnAck() and force the state to Idle
            // in the middle of the reply or of a later write.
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
        // A stray byte does not restart the acknowledgement timer, so the limit still runs from
        // the start byte.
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
        for (const QString& line : describeConfig(verdict.record()))
            tell(QStringLiteral("  ") + line);
    } else {
        tell(QStringLiteral("frame bad (%1 bytes): %2")
                 .arg(verdict.bytes.size())
                 .arg(frameFaultsText(verdict.faults)));
    }
    // Returns before any state changes, so a silent writer stays Idle and goes on judging frames.
    if (m_behaviour.silent) {
        tell(QStringLiteral("not answered (silent)"));
        return;
    }
    m_reader.dropPartial();
    m_tailOfBadFrame = !verdict.good();
    // A bad frame goes through the same start byte and acknowledgement as a good one and is
    // refused only in the reply. As its result is ResultFailed, cardWritten is not emitted for it.
    m_result = verdict.good() ? m_behaviour.goodResult : ResultFailed;
    m_record = verdict.good() ? verdict.record() : QByteArray();
    setState(State::Writing);
    // Kept apart from the behaviour, so that sendStartByte() reports the delay really used even if
    // setBehaviour() comes in between.
    m_startDelay = m_behaviour.startDelay;
    if (m_startDelay.count() > 0)
        m_startTimer.start(m_startDelay);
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
    // Runs from when the start byte is queued. On a paced line its wire time, about 8.3 ms at 1200
    // baud, comes out of the limit.
    m_ackTimer.start();
    if (m_startDelay.count() > 0)
        tell(QStringLiteral("start byte 02 sent after %1 ms").arg(m_startDelay.count()));
    else
        tell(QStringLiteral("start byte 02 sent"));
}

void SimulatedWriter::sendReply()
{
    QByteArray reply = Reply(m_result);
    // Drops the closing FrameEnd, which leaves four bytes.
    if (m_behaviour.shortReply)
        reply.chop(1);
    if (!m_behaviour.splitReplyGap) {
        send(reply);
        tell(QStringLiteral("reply sent: %1 (%2)").arg(BytesToHex(reply), resultText(m_result)));
        // Idle comes before the signal, so a slot connected to it finds the writer ready for the
        // next card.
        setState(State::Idle);
        if (m_result == ResultWritten)
            emit cardWritten(m_record);
        return;
    }
    const QByteArray first = reply.left(2);
    // The first piece holds the start byte and the result. This one holds the command, the check
    // byte and the end, or only the first two of them when the reply is short.
    m_replyRest = reply.mid(2);
    send(first);
    setState(State::Replying);
    m_splitGap = *m_behaviour.splitReplyGap;
    m_splitTimer.start(m_splitGap);
    tell(QStringLiteral("reply, first piece sent: ") + BytesToHex(first));
}

void SimulatedWriter::sendRest()
{
    send(m_replyRest);
    tell(QStringLiteral("reply, second piece sent after %1 ms: %2 (%3)")
             .arg(m_splitGap.count())
             .arg(BytesToHex(m_replyRest), resultText(m_result)));
    m_replyRest.clear();
    setState(State::Idle);
    if (m_result == ResultWritten)
        emit cardWritten(m_record);
}

void SimulatedWriter::dropStalledFrame()
{
    // With no frame open there is nothing to drop or report.
    if (m_reader.state() == FrameReader::State::Hunting)
        return;
    tell(QStringLiteral("partial frame of %1 bytes dropped: no byte for %2 ms")
             .arg(m_reader.pendingBytes())
             .arg(StallLimit.count()));
    m_reader.dropPartial();
}

void SimulatedWriter::giveUpOnAck()
{
    // Told before the state changes. The write ends here without a reply and without cardWritten,
    // though the frame may have been good.
    tell(QStringLiteral("no acknowledgement within %1 ms: write abandoned").arg(AckLimit.count()));
    setState(State::Idle);
}

void SimulatedWriter::send(const QByteArray& bytes)
{
    if (!m_outPace.paced()) {
        writeNow(bytes);
        return;
    }
    const auto now = LinePace::Clock::now();
    for (const char byte : bytes)
        m_leaving.push_back({m_outPace.arrival(now), byte});
    // Sends what is due and sets the timer for the rest. New bytes queue behind those still
    // leaving, so the order holds.
    putOnLine();
}

// Each byte goes into the pty when the other end of a real line would have it.
void SimulatedWriter::putOnLine()
{
    const auto now = LinePace::Clock::now();
    QByteArray due;
    // A timer that fires late finds several bytes due, and they go out in one write.
    while (!m_leaving.empty() && m_leaving.front().at <= now) {
        due.append(m_leaving.front().byte);
        m_leaving.pop_front();
    }
    if (!due.isEmpty())
        writeNow(due);
    if (!m_leaving.empty())
        startAt(m_departureTimer, m_leaving.front().at);
}

void SimulatedWriter::writeNow(const QByteArray& bytes)
{
    const Result<void, ShortWrite> written = writeAll(m_line, bytes);
    // Names only the bytes that did not go out: if 2 of 5 were written, the last 3 are shown.
    if (!written.ok())
        tell(QStringLiteral("could not send %1: %2")
                 .arg(BytesToHex(bytes.mid(written.fault().written)), written.fault().error.error.text()));
}

// Bytes ignored so far are told as ignored in the state that ignored them.
void SimulatedWriter::setState(State state)
{
    flushIgnored();
    m_state = state;
}

void SimulatedWriter::tell(const QString& line)
{
    // Ignored bytes came before this event, so they are reported first and the events stay in
    // order.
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
    // Cleared before the signal, so a slot that leads back here does not report the same bytes
    // twice. The signal is emitted directly because tell() would call this method again.
    m_ignored = 0;
    emit event(line);
}

} // namespace Vorquell
