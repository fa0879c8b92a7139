/*
 * Connects to a card writer, by port number, search or device path, and writes cards to it one at
 * a time. The constructor joins the port's events to the exchange, so connect and writeCard can
 * wait for answers through it. A successful connect has to come before writeCard. Losing the port
 * ends the current wait and sets a flag, which writeCard reports as PortLost and the next connect
 * clears.
 */
#include "tools/cardsession.h"

#include "link/linkerror.h"
#include "link/openfailurereason.h"
#include "link/portmap.h"
#include "link/writerconnection.h"
#include "mastercard/writetransaction.h"

namespace Vorquell {

CardSession::CardSession(const QString& programDir, const UserFolders& userFolders)
    : m_programDir(programDir), m_userDir(userFolders.config), m_exchange(m_port, m_log)
{
    m_log.setUp(programDir, QDateTime::currentDateTime(), userFolders);
    QObject::connect(
        &m_port, &TApdComPort::OnTrigger, &m_exchange,
        [this](TApdComPort*, quint16 msg, quint16, quint16 data) { m_exchange.Trigger(msg, data); });
    QObject::connect(&m_port, &TApdComPort::PortLost, &m_exchange, [this] {
        // Set before the wait is ended, so code that resumes from it already sees the loss.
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
    const PortMap map =
        choice.path.isEmpty() ? PortMap::current(m_programDir, m_userDir) : PortMap::forDevice(choice.path);
    m_port.setPortMap(map);
    // A device path is port 1 of a map that holds nothing else.
    const int number = choice.path.isEmpty() ? choice.number : 1;
    m_portLost = false;
    const ConnectResult result = connectWriter(m_port, m_exchange, number, stop);
    if (result.connected()) {
        // 0 for a device path, which makes portName return an empty text.
        m_portNumber = choice.path.isEmpty() ? result.port : 0;
        return {};
    }
    m_port.setOpen(false);
    if (!choice.path.isEmpty())
        return deviceOpenFailureReason(choice.path, result).text;
    return openFailureReason(number, m_programDir, result).text;
}

CardSession::Card CardSession::writeCard(const CardConfiguration& configuration)
{
    WriteTransaction transaction(m_exchange, m_log);
    transaction.finishDespiteLog();
    WriteReport report;
    try {
        report = transaction.run(configuration);
    } catch (const LinkError&) {
        // A send into a port that went away; anything else (the log) is the caller's.
        if (!m_portLost && m_port.Open())
            throw;
        m_portLost = true;
    }
    // The loss may also be noted while run returns normally, so the flag is tested here too and
    // outranks the report's outcome.
    if (m_portLost)
        return {CardOutcome::PortLost, {}, report.logError};
    return {report.outcome.value_or(CardOutcome::ProbeFailed), report.result, report.logError};
}

} // namespace Vorquell
