#include "cardsession.h"

#include "linkerror.h"
#include "portmap.h"
#include "writerconnection.h"
#include "writetransaction.h"

namespace Vorquell {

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

CardSession::CardSession(const QString& programDir) : m_programDir(programDir), m_exchange(m_port, m_log)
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
    // A device path is port 1 of a map that holds nothing else.
    const int number = choice.path.isEmpty() ? choice.number : 1;
    m_portLost = false;
    const ConnectResult result = connectWriter(m_port, m_exchange, number, stop);
    if (result.connected()) {
        m_portNumber = choice.path.isEmpty() ? result.port : 0;
        return {};
    }
    m_port.setOpen(false);
    if (number == AutoPortChoice)
        return QStringLiteral("no card writer answered on COM1 to COM%1").arg(HighestPortNumber);
    const std::optional<PortOpenFailure>& failure = result.lastOpenFailure;
    if (failure && failure->path.isEmpty())
        return QStringLiteral("COM%1: nothing has that number").arg(number);
    const QString where =
        choice.path.isEmpty()
            ? QStringLiteral("COM%1 (%2)").arg(number).arg(failure ? failure->path : m_port.devicePath())
            : choice.path;
    if (failure)
        return where + QStringLiteral(": cannot open: ") + failure->errorString;
    return where + QStringLiteral(": the card writer did not answer the probe");
}

CardSession::Card CardSession::writeCard(const ConfigChoices& choices)
{
    WriteTransaction transaction(m_exchange, m_log);
    WriteReport report;
    try {
        report = transaction.run(choices);
    } catch (const LinkError&) {
        // A send into a port that went away; anything else (the log) is the caller's.
        if (!m_portLost && m_port.Open())
            throw;
        m_portLost = true;
    }
    if (m_portLost || report.portLost)
        return {CardOutcome::PortLost, {}};
    switch (report.outcome) {
    case WriteOutcome::Written:
        return {CardOutcome::Written, report.result};
    case WriteOutcome::WriteFailed:
        return {CardOutcome::WriteFailed, report.result};
    case WriteOutcome::UnknownResult:
        return {CardOutcome::UnknownResult, report.result};
    case WriteOutcome::NoStartByte:
        return {CardOutcome::NoStartByte, {}};
    case WriteOutcome::NoResult:
        return {CardOutcome::NoResult, {}};
    case WriteOutcome::ProbeFailed:
    case WriteOutcome::Rejected:
    case WriteOutcome::Closing:
        break;
    }
    return {CardOutcome::ProbeFailed, {}};
}

} // namespace Vorquell
