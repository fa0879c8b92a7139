// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/pseudoterminal.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

class QSocketNotifier;

namespace Vorquell {

// A real pseudo-terminal pair standing in for a serial line: the code under test opens
// slavePath(), the test plays the device on the master side, driven by the event loop of
// the test's own thread.
class PtyPair : public QObject
{
    Q_OBJECT

public:
    explicit PtyPair(QObject* parent = nullptr);
    ~PtyPair() override;

    bool isValid() const { return m_line.isValid() && m_free; }
    QString slavePath() const { return m_line.serialEnd(); }
    const FileHandle& deviceEnd() const { return m_line.deviceEnd(); }

    void write(const QByteArray& bytes);
    // Everything the program has sent so far (read from the master side).
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Closes the master: the slave disappears as with an unplugged adapter.
    void unplug();

signals:
    void bytesReceived(const QByteArray& chunk);

private:
    void readMaster();

    PseudoTerminal m_line;
    QByteArray m_received;
    QSocketNotifier* m_notifier = nullptr;
    bool m_free = false; // no live lock names the line
};

// A device that floods the line: from a thread of its own it writes `byte` to the device side
// without pause, as fast as the line takes it, for as long as it lives.
class LineFlood
{
public:
    LineFlood(const PtyPair& pair, char byte);
    ~LineFlood();
    LineFlood(const LineFlood&) = delete;
    LineFlood& operator=(const LineFlood&) = delete;

    qint64 written() const { return m_written; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_written{0};
    std::thread m_thread;
};

// A new pseudo-terminal may get the number of one whose last user is still closing its port: the
// serial-port lock of that user (LCK..pts_N) outlives the line for a moment. Waits, at most two
// seconds, until no live lock names the device, so the open that follows is not refused; false,
// with a warning that names the lock, when one still does.
bool awaitNoPortLock(const QString& device);

// Where QSerialPort keeps the device's lock file: in the first of its folders that holds one or
// that it may write; empty when there is none.
QString serialPortLockFile(const QString& device);

// Removes the device's serial-port lock file when it names this process, killed by the test.
void removePortLockLeftBy(const QString& device, qint64 pid);

// A device path that does not exist and is this process's own: the serial port makes its lock
// file (named after the path) before it finds the device missing, so two test processes trying
// one made-up path at once would refuse each other.
QString missingDevice(const QString& name);

} // namespace Vorquell
