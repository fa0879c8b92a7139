#pragma once

#include <QObject>

class QSocketNotifier;

namespace Vorquell {

// Ctrl+C as an event: the handler only writes a byte to a pipe, and the event loop, nested
// waits included, turns it into the flag and the signal. What runs goes on to its end.
class InterruptSignal : public QObject
{
    Q_OBJECT

public:
    // Catches SIGINT for as long as it lives; one at a time.
    explicit InterruptSignal(QObject* parent = nullptr);
    ~InterruptSignal() override;

    bool raised() const { return m_raised; }

signals:
    void interrupted();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    bool m_raised = false;
};

} // namespace Vorquell
