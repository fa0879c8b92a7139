#pragma once

#include "system/pseudoterminal.h"

#include <QByteArray>
#include <QObject>
#include <QString>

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

    bool isValid() const { return m_line.isValid(); }
    QString slavePath() const { return m_line.serialEnd(); }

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
};

} // namespace Vorquell
