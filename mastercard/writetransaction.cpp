#include "writetransaction.h"

#include "configframe.h"
#include "exchangelog.h"
#include "hexcodec.h"
#include "protocolconstants.h"
#include "timedexchange.h"

using namespace Vorquell::Protocol;

namespace {

const QString Failed = QStringLiteral("生成母卡执行失败");
const QString Succeeded = QStringLiteral("生成母卡执行成功");
const QString FailedUnknown = QStringLiteral("生成母卡执行失败error");
const QString Send = QStringLiteral("Sendhex ");
const QString Receive = QStringLiteral("Recevhex ");

} // namespace

WriteTransaction::WriteTransaction(TimedExchange& exchange, ExchangeLog& log, WriteTransactionHost& host)
    : m_exchange(exchange), m_log(log), m_host(host)
{
}

WriteTransaction::Outcome WriteTransaction::finish(Outcome outcome, const QString& panelText,
                                                   const QString& message, bool enableAfterMessage)
{
    if (!enableAfterMessage && m_host.portReady())
        m_host.setGenerateEnabled(true);
    if (!panelText.isNull())
        m_host.setResultPanel(panelText);
    m_host.showInformation(message);
    if (enableAfterMessage && m_host.portReady())
        m_host.setGenerateEnabled(true);
    return outcome;
}

WriteTransaction::Outcome WriteTransaction::run(const ConfigChoices& choices)
{
    m_host.setGenerateEnabled(false);

    const ConfigRecordResult record = BuildConfigRecord(choices);
    if (!record.accepted())
        return finish(Outcome::Rejected, QString(), record.rejection, false);
    const ConfigFrame frame = BuildConfigFrame(record.record);

    WaitEnd end = m_exchange.SendAndWait(HexToBytes(QStringLiteral("2")));
    if (end == WaitEnd::Closing)
        return Outcome::Closing;
    if (end == WaitEnd::PortLost || BytesToHex(m_exchange.receiveBuffer()) != QLatin1String("06"))
        return finish(Outcome::ProbeFailed, QString(), Failed, true);

    m_exchange.send(HexToBytes(frame.hex));
    m_log.WriteLogLine(MaskedFrameText(frame.hex), Send, ExchangeLog::timeText(m_exchange.sendTime()));
    end = m_exchange.waitFor(
        [](const QByteArray& buffer) { return BytesToHex(buffer) == QLatin1String("02"); });
    if (end == WaitEnd::Closing)
        return Outcome::Closing;
    if (end != WaitEnd::Reply)
        return finish(Outcome::NoStartByte, QString(), Failed, false);
    m_log.WriteLogLine(QStringLiteral("02"), Receive, ExchangeLog::timeText(m_exchange.lastReceiveTime()));

    m_exchange.send(HexToBytes(QStringLiteral("06")));
    m_log.WriteLogLine(QStringLiteral("06"), Send, ExchangeLog::timeText(m_exchange.sendTime()));
    end = m_exchange.waitFor(
        [](const QByteArray& buffer) { return HexByteCount(BytesToHex(buffer)) >= ResultReplyLength; });
    if (end == WaitEnd::Closing)
        return Outcome::Closing;
    if (end != WaitEnd::Reply)
        return finish(Outcome::NoResult, Failed, Failed, false);

    const QString reply = BytesToHex(m_exchange.receiveBuffer());
    m_log.WriteLogLine(reply, Receive, ExchangeLog::timeText(m_exchange.lastReceiveTime()));
    const quint8 result = static_cast<quint8>(HexToBytes(reply.mid(3, 2)).at(0));
    if (result == ResultWritten)
        return finish(Outcome::Written, Succeeded, Succeeded, false);
    if (result == ResultFailed)
        return finish(Outcome::WriteFailed, Failed, Failed, false);
    return finish(Outcome::UnknownResult, Failed, FailedUnknown, false);
}
