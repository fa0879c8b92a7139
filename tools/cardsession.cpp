#include "cardsession.h"

#include "hexcodec.h"
#include "linkerror.h"
#include "portmap.h"
#include "protocolconstants.h"
#include "writetransaction.h"

namespace Vorquell {

namespace {

constexpr int HighestPortNumber = 12;

// The transaction's window side, with nobody to show anything to.
class SilentHost : public WriteTransactionHost
{
public:
    explicit SilentHost(const bool& lost) : m_lost(lost) {}
    void setGenerateEnabled(bool) override {}
    void setResultPanel(const QString&) override {}
    void showInformation(const QString&) override {}
    bool portReady() const override { return !m_lost; }

private:
    const bool& m_lost;
};

} // namespace

QString cardOutcomeName(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Written:
        return QStringLiteral("written");
    case CardOutcome::WriteFailed:
        return QStringLiteral("write-failed");
    case CardOutcome::UnknownResult:
        return QStringLiteral("unknown-result");
    case CardOutcome::ProbeFailed:
        return QStringLiteral("probe-failed");
    case CardOutcome::NoStartByte:
        return QStringLiteral("no-start-byte");
    case CardOutcome::NoResult:
        return QStringLiteral("no-result");
    case CardOutcome::PortLost:
        break;
    }
    return QStringLiteral("port-lost");
}

QString cardOutcomeMessage(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Written:
        return QStringLiteral("生成母卡执行成功");
    case CardOutcome::UnknownResult:
        return QStringLiteral("生成母卡执行失败error");
    default:
        break;
    }
    return QStringLiteral("生成母卡执行失败");
}

CardSession::CardSession(const QString& programDir)
    : m_programDir(programDir), m_exchange(m_port, m_log, m_recvBuffer, m_sendTime, m_lastRecvTime)
{
    m_log.setUp(programDir, QDateTime::currentDateTime());
    QObject::connect(
        &m_port, &TApdComPort::OnTrigger, &m_exchange,
        [this](TApdComPort*, quint16 msg, quint16, quint16 data) { m_exchange.Trigger(msg, data); });
    QObject::connect(&m_port, &TApdComPort::PortLost, &m_exchange, [this] {
        m_portLost = true;
        m_exchange.abortWait(WaitEnd::PortLost);
    });
}

QString CardSession::portName() const
{
    return m_portNumber > 0 ? QStringLiteral("COM%1").arg(m_portNumber) : QString();
}

QString CardSession::connect(const PortChoice& choice, const std::function<bool()>& stop)
{
    m_port.setPortMap(choice.path.isEmpty() ? PortMap::current(m_programDir)
                                            : PortMap::forDevice(choice.path));
    const auto tryPort = [this](int n) -> QString {
        try {
            m_port.setOpen(false);
            m_port.setComNumber(static_cast<quint16>(n));
            m_port.setOpen(true);
        } catch (const LinkError& error) {
            return error.text();
        }
        m_portLost = false;
        if (m_exchange.SendAndWait(QByteArray(1, char(Protocol::ProbeByte))) == WaitEnd::Reply &&
            m_recvBuffer == QByteArray(1, char(Protocol::AckByte)))
            return {};
        return QStringLiteral("%1: the card writer did not answer the probe").arg(m_port.devicePath());
    };

    if (!choice.path.isEmpty() || choice.number > 0) {
        const QString problem = tryPort(choice.path.isEmpty() ? choice.number : 1);
        if (problem.isEmpty())
            m_portNumber = choice.path.isEmpty() ? choice.number : 0;
        return problem;
    }
    for (int n = 1; n <= HighestPortNumber && !stop(); ++n) {
        if (tryPort(n).isEmpty()) {
            m_portNumber = n;
            return {};
        }
    }
    m_port.setOpen(false);
    return QStringLiteral("no card writer answered on COM1 to COM%1").arg(HighestPortNumber);
}

CardSession::Card CardSession::writeCard(const ConfigChoices& choices)
{
    SilentHost host(m_portLost);
    WriteTransaction transaction(m_exchange, m_log, host);
    WriteTransaction::Outcome outcome = WriteTransaction::Outcome::ProbeFailed;
    try {
        outcome = transaction.run(choices);
    } catch (const LinkError&) {
        if (!m_portLost && m_port.Open())
            throw;
        m_portLost = true;
    }
    if (m_portLost)
        return {CardOutcome::PortLost, {}};
    Card card;
    switch (outcome) {
    case WriteTransaction::Outcome::Written:
    case WriteTransaction::Outcome::WriteFailed:
    case WriteTransaction::Outcome::UnknownResult:
        card.result = static_cast<quint8>(m_recvBuffer.at(Protocol::ResultReplyResultOffset));
        card.outcome = outcome == WriteTransaction::Outcome::Written       ? CardOutcome::Written
                       : outcome == WriteTransaction::Outcome::WriteFailed ? CardOutcome::WriteFailed
                                                                           : CardOutcome::UnknownResult;
        break;
    case WriteTransaction::Outcome::NoStartByte:
        card.outcome = CardOutcome::NoStartByte;
        break;
    case WriteTransaction::Outcome::NoResult:
        card.outcome = CardOutcome::NoResult;
        break;
    default:
        card.outcome = CardOutcome::ProbeFailed;
    }
    return card;
}

} // namespace Vorquell
