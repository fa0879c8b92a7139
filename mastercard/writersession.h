// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/exchangelog.h"
#include "link/linkproblem.h"
#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"
#include "link/portmap.h"
#include "link/timedexchange.h"
#include "link/userfolders.h"
#include "link/writerconnection.h"
#include "mastercard/issuancerecord.h"
#include "mastercard/writetransaction.h"
#include "system/result.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Vorquell {

class TApdComPort;

// Where to find the writer: a search over COM1 to COM12, port n, or a device path.
struct PortChoice
{
    int number = AutoPortChoice;
    QString path; // set: this device, number ignored
};

// How an opening ended without a writer.
enum class ConnectEnd
{
    NoWriter, // no port opened and answered the probe
    Stopped,  // asked to stop, or the program is closing
    Failed,   // an error ended a search while it probed an opened port (the log, say)
};

struct ConnectFault
{
    ConnectEnd end = ConnectEnd::NoWriter;
    OpenFailureReason reason;         // NoWriter: why, read while the ports were as the attempt left them
    std::optional<LinkProblem> error; // Failed: what went wrong
};

// Why the issuance record takes no row.
struct IssuanceFault
{
    QString path;
    IssuanceRecordFault reason;
};

// What ended a write before its outcome: an error of the line or the log, or the record, which
// could not take the card's intent, so the frame never went out.
struct WriteFault
{
    std::optional<LinkProblem> error;
    std::optional<IssuanceFault> record;
};

// What one press of the generate button, or one card of a batch, came to.
struct CardReport
{
    WriteReport write;
    // The attempt as outputs and the record tell it; none when the write was no card attempt.
    std::optional<IssuanceEntry> entry;
};

// The card writer's line for one run of a front end: the port, the timed exchange, the
// exchange log and the issuance record wired together, so that every card is the same write,
// logged and recorded alike, whichever front end drives it. It is the front ends' only way to
// the line. Its reports are facts; each front end says them in its own words.
class WriterSession : public QObject
{
    Q_OBJECT

public:
    // The log and the port numbers follow the window's rules: marker, COMn entries and log file
    // in programDir (ending in '/'; empty for a program installed for every user), else in the
    // user's folders. The log starts now. The limits are the writer's own unless a test
    // shortens them.
    WriterSession(const QString& programDir, const UserFolders& userFolders, const WaitLimits& limits = {},
                  QObject* parent = nullptr);
    ~WriterSession() override;

    // Where port numbers lead, asked once per opening; the program's and the user's folders and
    // the system's ports unless set.
    void setPortMap(std::function<PortMap()> portMap) { m_portMap = std::move(portMap); }

    // Opens and probes as the window's open command does; `stop` is asked before each port of a
    // search and once more when none answered. Returns the number of the port whose writer
    // answered (1 for a device path, the only port of its map); on failure the port is closed.
    Result<int, ConnectFault> open(const PortChoice& choice, const std::function<bool()>& stop);
    // Harmless when closed.
    void close();
    bool isOpen() const;
    // "COM3", or empty when the device was given by its path.
    QString portName() const;
    QString devicePath() const;

    // One write of the card, numbered `card` in its row and outputs. With a record in use, the
    // card's intent is on the disk before its frame goes out, and a record that cannot take it
    // ends the write with nothing sent after the probe. A port that went away during the card
    // ends it as PortLost unless the writer's result had come.
    Result<CardReport, WriteFault> writeCard(const CardConfiguration& configuration, int card,
                                             const QString& profileName);

    // Ends the running wait at once, as when the program closes; an opening then ends as
    // Stopped, a write as its stage allows.
    void abort();
    // True while a wait for the card writer runs (an opening's probe, a write); commands that
    // send do not start then.
    bool isBusy() const;
    // An opening is under way: a loss of its port is its own failure, which it reports.
    bool connecting() const { return m_connecting; }
    // A card is being written and its frame is out: the writer may be writing it, so whoever
    // stops the program lets the write end first.
    bool cardOnTheWriter() const;

    // What the line brought since the last send, and the moments of that send and of the last
    // bytes that came.
    QByteArray RecvBuffer() const;
    QDateTime SendTime() const;
    QDateTime LastRecvTime() const;
    // The exchange log: its file, whether it is on, and its newest lines (the file, when on,
    // holds them all).
    QString LogFileName() const;
    bool LogEnabled() const;
    QStringList LogLines() const;

    // The record the rows go to from now on, none for an empty path. Checked by checkRecord(),
    // or else by the first row.
    void useRecord(const QString& path);
    // The same for a record chosen during the run, except that a file that cannot keep rows is
    // refused and the record in use stays.
    Result<void, IssuanceRecordFault> replaceRecord(const QString& path);
    QString recordPath() const { return m_recordPath; }
    // Whether the record in use can take rows; nothing to check without a record.
    Result<void, IssuanceFault> checkRecord();
    // Set once the record in use could not be checked or take a row, until another is chosen: a
    // card written then would go unrecorded.
    const std::optional<IssuanceFault>& recordFault() const { return m_recordFault; }
    // Turns the cards left on a writer by programs that ended mid-card into rows of the record in
    // use, outcome Interrupted; asked once the record is checked, before any card is written. The
    // next opening of such a card's device waits, before its probe, until the line has been quiet
    // for the writer's longest wait, so that the writer's late answers to that card are not taken
    // for answers to this run; what came meanwhile is logged as received.
    Result<QList<IssuanceEntry>, IssuanceFault> recoverInterrupted();
    // The journals the last recovery kept aside, holding no whole card.
    const QList<SetAsideJournal>& setAsideJournals() const { return m_record.setAside(); }
    // Appends the card's row to the record in use; nothing to do without a record or without a
    // card attempt. A batch whose next card follows at once leaves the row's sync to that card's
    // probe (WithNextCard), and settles the record when it ends.
    Result<void, IssuanceFault> recordCard(const CardReport& card, RowSync sync = RowSync::Now);
    // Syncs a row left for the next card; nothing to do when there is none.
    Result<void, IssuanceFault> settleRecord();

signals:
    // The outermost wait starts (true) or ends (false).
    void busyChanged(bool busy);
    // The device went away and the port has been closed; raised once. A wait under way has
    // ended already and reports it itself.
    void portLost(const LinkProblem& loss);

private:
    // False when the program is closing.
    bool quietAfterLateCards();

    std::unique_ptr<TApdComPort> m_port;
    ProgramFolders m_folders; // where the remedies put a port's entry
    std::function<PortMap()> m_portMap;
    ExchangeLog m_log;
    TimedExchange m_exchange;
    int m_portNumber = 0;
    bool m_portLost = false;
    bool m_connecting = false;
    const WriteTransaction* m_running = nullptr;
    QString m_recordPath;
    IssuanceRecord m_record;
    std::optional<IssuanceFault> m_recordFault;
    // The devices of cards that runs ended mid-card: their writer may still be answering them.
    QStringList m_lateTalkers;
};

} // namespace Vorquell
