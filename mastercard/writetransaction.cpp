// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/writetransaction.h"

#include "link/apdcomport.h"
#include "link/exchangelog.h"
#include "link/timedexchange.h"
#include "protocol/configframe.h"
#include "protocol/exchangelogline.h"
#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"

namespace Vorquell {

namespace {

using namespace std::chrono_literals;

// After a reply that stayed incomplete the writer may still be talking; its late bytes would
// otherwise answer the next card's probe.
constexpr auto QuietLine = 100ms;
// Bounds the wait for silence, so a writer that keeps talking cannot hold up the run for good.
constexpr auto QuietLineCap = 2000ms;

} // namespace

WriteReport WriteTransaction::waitFailed(WriteReport report, CardOutcome failure, WaitEnd end)
{
    if (end == WaitEnd::PortLost)
        return portLost(report);
    if (end != WaitEnd::Closing) {
        report.outcome = failure;
        m_exchange.waitQuiet(QuietLine, QuietLineCap);
        if (!m_exchange.receiveBuffer().isEmpty())
            logLine(m_exchange.receivedLogData(), LogReceiveDirection, m_exchange.lastReceiveTime());
    }
    report.logError = m_logError;
    return report;
}

WriteReport WriteTransaction::portLost(WriteReport report)
{
    report.outcome = CardOutcome::PortLost;
    report.logError = m_logError;
    return report;
}

// An error counts as a fault only while the port is still open; with the port gone it becomes
// PortLost, an outcome the card can be reported with.
Result<ProbeEnd, LinkProblem> WriteTransaction::probe(const std::function<void()>& whileOut)
{
    Result<ProbeEnd, LinkProblem> end = probeWriter(m_exchange, whileOut);
    if (!end.ok() && !m_exchange.port().Open())
        return ProbeEnd::PortLost;
    return end;
}

// True when the bytes were queued, false when the port is gone, and a fault for an error on a port
// that is still open.
Result<bool, LinkProblem> WriteTransaction::sent(const QByteArray& bytes)
{
    if (const Result<void, LinkProblem> queued = m_exchange.send(bytes); !queued.ok()) {
        if (m_exchange.port().Open())
            return failure(queued.fault());
        return false;
    }
    return true;
}

// A failed log line does not stop a card already under way. The first such error is kept for the
// report and later ones are dropped.
void WriteTransaction::logLine(const QString& data, const QString& direction, const QDateTime& at)
{
    const Result<void, LinkProblem> logged = m_log.WriteLogLine(data, direction, ExchangeLog::timeText(at));
    if (!logged.ok() && !m_logError)
        m_logError = logged.fault();
}

WriteTransaction::WriteTransaction(TimedExchange& exchange, ExchangeLog& log)
    : m_exchange(exchange), m_log(log)
{
}

// Takes one card through encoding, probe, frame, start byte, acknowledgement and result. The stage
// is kept in the member as well as in the report, because a fault returns no report and the caller
// must still learn how far the card got.
Result<WriteReport, LinkProblem> WriteTransaction::run(const CardConfiguration& configuration)
{
    WriteReport report;
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(configuration);
    if (!record.ok()) {
        report.rejection = record.fault();
        return report;
    }
    report.record = record.value();
    const ConfigFrame frame = BuildConfigFrame(record.value());

    report.stage = m_stage = WriteStage::Probing;
    // Stays true when no hook is set, so a write without a record goes on to the frame.
    bool frameAllowed = true;
    const Result<ProbeEnd, LinkProblem> probed = probe([&] {
        if (m_beforeFrame)
            frameAllowed = m_beforeFrame(report.record);
    });
    if (!probed.ok())
        return failure(probed.fault());
    switch (*probed) {
    case ProbeEnd::Answered:
        break;
    case ProbeEnd::NotAnswered:
        report.outcome = CardOutcome::ProbeFailed;
        return report;
    case ProbeEnd::PortLost:
        return portLost(report);
    case ProbeEnd::Closing:
        return report;
    }

    // Looked at only once the probe was answered; otherwise the probe's own end is reported, even
    // if the hook refused.
    if (!frameAllowed) {
        report.heldBack = true;
        return report;
    }
    const Result<bool, LinkProblem> frameSent = sent(frame.bytes);
    if (!frameSent.ok())
        return failure(frameSent.fault());
    if (!*frameSent)
        return portLost(report);
    // Advanced only after the frame was queued. A failed send leaves the stage at Probing, which
    // tells the caller that the intent can be abandoned.
    report.stage = m_stage = WriteStage::AwaitingStartByte;
    report.frame = frame.bytes;
    logLine(maskedFrameText(frame.hex), LogSendDirection, m_exchange.sendTime());
    const QByteArray startByte(1, char(Protocol::StartByte));
    // The buffer must equal the start byte exactly; the same byte with another beside it does not
    // end the wait as a reply.
    WaitEnd end = m_exchange.waitFor([&startByte](const QByteArray& buffer) { return buffer == startByte; });
    if (end != WaitEnd::Reply)
        return waitFailed(report, CardOutcome::NoStartByte, end);
    logLine(BytesToHex(startByte), LogReceiveDirection, m_exchange.lastReceiveTime());

    const QByteArray ack(1, char(Protocol::AckByte));
    const Result<bool, LinkProblem> ackSent = sent(ack);
    if (!ackSent.ok())
        return failure(ackSent.fault());
    if (!*ackSent)
        return portLost(report);
    report.stage = m_stage = WriteStage::AwaitingResult;
    logLine(BytesToHex(ack), LogSendDirection, m_exchange.sendTime());
    // Extra bytes are accepted, but a shorter reply is not, since the result is read at a fixed
    // offset that must lie inside the buffer.
    end = m_exchange.waitFor(
        [](const QByteArray& buffer) { return buffer.size() >= Protocol::ResultReplyLength; });
    if (end != WaitEnd::Reply)
        return waitFailed(report, CardOutcome::NoResult, end);

    const QByteArray reply = m_exchange.receiveBuffer();
    logLine(m_exchange.receivedLogData(), LogReceiveDirection, m_exchange.lastReceiveTime());
    const quint8 result = static_cast<quint8>(reply.at(Protocol::ResultReplyResultOffset));
    report.result = result;
    report.outcome = cardOutcomeOfResult(result);
    report.logError = m_logError;
    return report;
}

} // namespace Vorquell
