#include "mastercard/writetransaction.h"

#include "link/exchangelog.h"
#include "link/timedexchange.h"
#include "link/writerprobe.h"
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
constexpr auto QuietLineCap = 2000ms;

} // namespace

WriteReport WriteTransaction::waitFailed(WriteReport report, CardOutcome failure, WaitEnd end)
{
    if (end == WaitEnd::PortLost) {
        report.outcome = CardOutcome::PortLost;
    } else if (end != WaitEnd::Closing) {
        report.outcome = failure;
        const QByteArray late = m_exchange.waitQuiet(QuietLine, QuietLineCap);
        if (!late.isEmpty())
            m_log.WriteLogLine(BytesToHex(late), LogReceiveDirection,
                               ExchangeLog::timeText(m_exchange.lastReceiveTime()));
    }
    return report;
}

WriteTransaction::WriteTransaction(TimedExchange& exchange, ExchangeLog& log)
    : m_exchange(exchange), m_log(log)
{
}

WriteReport WriteTransaction::run(const ConfigChoices& choices)
{
    WriteReport report;
    const ConfigRecordResult record = BuildConfigRecord(choices);
    if (!record.accepted()) {
        report.rejection = record.rejection;
        return report;
    }
    const ConfigFrame frame = BuildConfigFrame(record.record);

    report.stage = m_stage = WriteStage::Probing;
    switch (probeWriter(m_exchange)) {
    case ProbeEnd::Answered:
        break;
    case ProbeEnd::NotAnswered:
        report.outcome = CardOutcome::ProbeFailed;
        return report;
    case ProbeEnd::PortLost:
        report.outcome = CardOutcome::PortLost;
        return report;
    case ProbeEnd::Closing:
        return report;
    }

    report.stage = m_stage = WriteStage::AwaitingStartByte;
    m_exchange.send(frame.bytes);
    report.frame = frame.bytes;
    m_log.WriteLogLine(maskedFrameText(frame.hex), LogSendDirection,
                       ExchangeLog::timeText(m_exchange.sendTime()));
    const QByteArray startByte(1, char(Protocol::StartByte));
    WaitEnd end = m_exchange.waitFor([&startByte](const QByteArray& buffer) { return buffer == startByte; });
    if (end != WaitEnd::Reply)
        return waitFailed(report, CardOutcome::NoStartByte, end);
    m_log.WriteLogLine(BytesToHex(startByte), LogReceiveDirection,
                       ExchangeLog::timeText(m_exchange.lastReceiveTime()));

    const QByteArray ack(1, char(Protocol::AckByte));
    report.stage = m_stage = WriteStage::AwaitingResult;
    m_exchange.send(ack);
    m_log.WriteLogLine(BytesToHex(ack), LogSendDirection, ExchangeLog::timeText(m_exchange.sendTime()));
    end = m_exchange.waitFor(
        [](const QByteArray& buffer) { return buffer.size() >= Protocol::ResultReplyLength; });
    if (end != WaitEnd::Reply)
        return waitFailed(report, CardOutcome::NoResult, end);

    const QByteArray reply = m_exchange.receiveBuffer();
    m_log.WriteLogLine(BytesToHex(reply), LogReceiveDirection,
                       ExchangeLog::timeText(m_exchange.lastReceiveTime()));
    const quint8 result = static_cast<quint8>(reply.at(Protocol::ResultReplyResultOffset));
    report.result = result;
    report.outcome = cardOutcomeOfResult(result);
    return report;
}

} // namespace Vorquell
