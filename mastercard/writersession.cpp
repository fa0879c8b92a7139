// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/writersession.h"

#include "link/apdcomport.h"
#include "link/openfailurereason.h"
#include "protocol/configrecord.h"
#include "protocol/exchangelogline.h"

#include <QDateTime>
#include <QScopeGuard>

namespace Vorquell {

namespace {

using namespace std::chrono_literals;

// A writer's own timer for its longest wait runs a little late.
constexpr auto WriterTimerSlack = 250ms;

} // namespace

WriterSession::WriterSession(const QString& programDir, const UserFolders& userFolders,
                             const WaitLimits& limits, QObject* parent)
    : QObject(parent), m_port(std::make_unique<TApdComPort>()), m_folders{programDir, userFolders},
      m_exchange(*m_port, m_log)
{
    m_portMap = [folders = m_folders] {
        return PortMap::current(folders);
    };
    m_log.setUp(programDir, QDateTime::currentDateTime(), userFolders);
    m_exchange.setLimits(limits);
    QObject::connect(
        m_port.get(), &TApdComPort::OnTrigger, &m_exchange,
        [this](TApdComPort*, quint16 msg, quint16, quint16 data) { m_exchange.Trigger(msg, data); });
    // The wait learns of the loss first: whoever is told finds a running wait ending as PortLost.
    // Tied to the exchange, which goes before the port, so a port closing as the session ends
    // tells no one.
    QObject::connect(m_port.get(), &TApdComPort::PortLost, &m_exchange, [this](const LinkProblem& loss) {
        m_portLost = true;
        m_exchange.abortWait(WaitEnd::PortLost);
        emit portLost(loss);
    });
    QObject::connect(&m_exchange, &TimedExchange::waitingChanged, this, &WriterSession::busyChanged);
}

WriterSession::~WriterSession() = default;

Result<int, ConnectFault> WriterSession::open(const PortChoice& choice, const std::function<bool()>& stop)
{
    m_port->setPortMap(choice.path.isEmpty() ? m_portMap() : PortMap::forDevice(choice.path));
    // A device path is port 1 of a map that holds nothing else.
    const int number = choice.path.isEmpty() ? choice.number : 1;
    m_portNumber = 0;
    m_portLost = false;
    m_connecting = true;
    const auto connected = qScopeGuard([this] { m_connecting = false; });
    // A port that is not the writer's is not held: its descriptor and lock would keep every
    // other program out. So whatever ends the attempt as a failure closes it.
    const Result<ConnectResult, LinkProblem> attempt =
        connectWriter(*m_port, m_exchange, number, stop, [this] { return quietAfterLateCards(); });
    if (!attempt.ok()) {
        m_port->closePort();
        return failure(ConnectFault{ConnectEnd::Failed, {}, attempt.fault()});
    }
    const ConnectResult& result = attempt.value();
    if (result.connected()) {
        m_portNumber = choice.path.isEmpty() ? result.port : 0;
        return result.port;
    }
    if (result.closing || (stop && stop())) {
        m_port->closePort();
        return failure(ConnectFault{ConnectEnd::Stopped, {}, {}});
    }
    // The reason is read while the port is as the attempt left it.
    OpenFailureReason reason = choice.path.isEmpty() ? openFailureReason(number, m_folders, result)
                                                     : deviceOpenFailureReason(choice.path, result);
    m_port->closePort();
    return failure(ConnectFault{ConnectEnd::NoWriter, std::move(reason), {}});
}

void WriterSession::close()
{
    m_port->closePort();
}

bool WriterSession::isOpen() const
{
    return m_port->Open();
}

QString WriterSession::portName() const
{
    return m_portNumber > 0 ? QStringLiteral("COM%1").arg(m_portNumber) : QString();
}

QString WriterSession::devicePath() const
{
    return m_port->devicePath();
}

void WriterSession::useRecord(const QString& path)
{
    m_recordPath = path;
    m_record = IssuanceRecord(); // the record left settles a row it kept for the next card
    m_recordFault.reset();
}

Result<void, IssuanceRecordFault> WriterSession::replaceRecord(const QString& path)
{
    if (!path.isEmpty()) {
        if (Result<void, IssuanceRecordFault> checked = checkIssuanceRecord(path); !checked.ok())
            return checked;
    }
    useRecord(path);
    return {};
}

Result<void, IssuanceFault> WriterSession::checkRecord()
{
    if (m_recordPath.isEmpty())
        return {};
    if (const Result<void, IssuanceRecordFault> opened = m_record.open(m_recordPath); !opened.ok()) {
        m_recordFault = IssuanceFault{m_recordPath, opened.fault()};
        return failure(*m_recordFault);
    }
    m_recordFault.reset();
    return {};
}

Result<CardReport, WriteFault> WriterSession::writeCard(const CardConfiguration& configuration, int card,
                                                        const QString& profileName)
{
    WriteTransaction transaction(m_exchange, m_log);
    // The pointer leads to a local object, so the guard clears it on every way out;
    // cardOnTheWriter() reads it while the write runs.
    m_running = &transaction;
    const auto done = qScopeGuard([this] { m_running = nullptr; });
    // A loss noted during an earlier card must not turn this card's outcome into PortLost.
    m_portLost = false;
    // The outcome is Interrupted until the writer's result is known, which is what the intent has
    // to say if the program ends mid-card. The final entry starts from the same function, so both
    // name the port, profile and masked record alike.
    const auto intent = [&](const QByteArray& record) {
        IssuanceEntry entry = cardAttemptEntry(card, CardOutcome::Interrupted, std::nullopt);
        entry.port = portName();
        entry.device = devicePath();
        entry.profile = profileName;
        entry.maskedRecord = maskedRecordText(record);
        return entry;
    };
    std::optional<IssuanceFault> intentFault;
    if (!m_recordPath.isEmpty()) {
        // The hook can only answer yes or no: false holds the frame back, and intentFault carries
        // the reason out to the caller.
        transaction.setBeforeFrame([&](const QByteArray& record) {
            if (!m_record.isOpen()) {
                if (Result<void, IssuanceFault> checked = checkRecord(); !checked.ok()) {
                    intentFault = checked.fault();
                    return false;
                }
            }
            if (const Result<void, IssuanceRecordFault> begun = m_record.beginCard(intent(record));
                !begun.ok()) {
                m_recordFault = IssuanceFault{m_recordPath, begun.fault()};
                intentFault = m_recordFault;
                return false;
            }
            return true;
        });
    }
    Result<WriteReport, LinkProblem> written = transaction.run(configuration);
    // The intent was written while the probe was out; a card whose frame never went out leaves
    // nothing to recover.
    if (transaction.stage() < WriteStage::AwaitingStartByte)
        m_record.abandonCard();
    // A line error goes first: if the record refused the intent as well, the returned fault names
    // only the line, while m_recordFault still holds the record's.
    if (!written.ok())
        return failure(WriteFault{written.fault(), {}});
    if (intentFault)
        return failure(WriteFault{{}, intentFault});
    CardReport report;
    report.write = std::move(written).value();
    WriteReport& write = report.write;
    // Lost while the line was quieting after a failed wait, say: the port is what failed.
    if (m_portLost && write.outcome && !write.result)
        write.outcome = CardOutcome::PortLost;
    // No outcome means the write was no card attempt, such as a rejected configuration or a
    // closing program. The report then has no entry and recordCard() adds no row.
    if (!write.outcome)
        return report;

    // Built after the outcome has been corrected above, so a NoResult that was really a lost port
    // is entered as PortLost. A result that did arrive keeps its own outcome.
    IssuanceEntry entry = intent(write.record);
    const IssuanceEntry attempt = cardAttemptEntry(card, *write.outcome, write.result);
    entry.outcome = attempt.outcome;
    entry.result = attempt.result;
    entry.time = attempt.time;
    report.entry = std::move(entry);
    return report;
}

Result<void, IssuanceFault> WriterSession::recordCard(const CardReport& card, RowSync sync)
{
    if (m_recordPath.isEmpty() || !card.entry)
        return {};
    // Checked when chosen; a front end that skipped that step has it checked for the first row.
    if (!m_record.isOpen()) {
        if (Result<void, IssuanceFault> checked = checkRecord(); !checked.ok())
            return checked;
    }
    if (const Result<void, IssuanceRecordFault> row = m_record.append(*card.entry, sync); !row.ok()) {
        m_recordFault = IssuanceFault{m_recordPath, row.fault()};
        return failure(*m_recordFault);
    }
    return {};
}

Result<void, IssuanceFault> WriterSession::settleRecord()
{
    if (const Result<void, IssuanceRecordFault> settled = m_record.settle(); !settled.ok()) {
        m_recordFault = IssuanceFault{m_recordPath, settled.fault()};
        return failure(*m_recordFault);
    }
    return {};
}

bool WriterSession::quietAfterLateCards()
{
    const QString device = m_port->devicePath();
    if (!m_lateTalkers.contains(device) && !m_lateTalkers.contains(QString()))
        return true;
    m_lateTalkers.removeAll(device);
    m_lateTalkers.removeAll(QString());
    const WaitLimits limits = m_exchange.limits();
    const WaitEnd end = m_exchange.waitQuiet(limits.limit + WriterTimerSlack, 4 * limits.limit);
    // A log that fails here fails again at the probe's send line, which ends the attempt.
    if (!m_exchange.receiveBuffer().isEmpty() || m_exchange.leftOut() > 0)
        (void)m_log.WriteLogLine(m_exchange.receivedLogData(), LogReceiveDirection,
                                 ExchangeLog::timeText(m_exchange.lastReceiveTime()));
    return end != WaitEnd::Closing;
}

Result<QList<IssuanceEntry>, IssuanceFault> WriterSession::recoverInterrupted()
{
    if (m_recordPath.isEmpty() || !m_record.isOpen())
        return QList<IssuanceEntry>();
    Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = m_record.recoverInterrupted();
    if (!recovered.ok()) {
        m_recordFault = IssuanceFault{m_recordPath, recovered.fault()};
        return failure(*m_recordFault);
    }
    for (const IssuanceEntry& card : recovered.value())
        m_lateTalkers.append(card.device);
    return std::move(recovered).value();
}

void WriterSession::abort()
{
    m_exchange.abortWait(WaitEnd::Closing);
}

bool WriterSession::isBusy() const
{
    return m_exchange.isWaiting();
}

QByteArray WriterSession::RecvBuffer() const
{
    return m_exchange.receiveBuffer();
}

QDateTime WriterSession::SendTime() const
{
    return m_exchange.sendTime();
}

QDateTime WriterSession::LastRecvTime() const
{
    return m_exchange.lastReceiveTime();
}

QString WriterSession::LogFileName() const
{
    return m_log.fileName();
}

bool WriterSession::LogEnabled() const
{
    return m_log.enabled();
}

QStringList WriterSession::LogLines() const
{
    return m_log.lines();
}

bool WriterSession::cardOnTheWriter() const
{
    // Compares stages by their order, so they must be declared in the order a card passes through
    // them: Probing gives false, AwaitingStartByte and AwaitingResult give true.
    return m_running && m_running->stage() >= WriteStage::AwaitingStartByte;
}

} // namespace Vorquell
