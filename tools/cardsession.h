#pragma once

#include "link/apdcomport.h"
#include "link/exchangelog.h"
#include "link/timedexchange.h"
#include "link/userfolders.h"
#include "protocol/cardconfiguration.h"
#include "protocol/cardoutcome.h"

#include <functional>
#include <optional>

namespace Vorquell {

// Where to find the writer: a search over COM1 to COM12, port n, or a device path.
struct PortChoice
{
    int number = 0; // 0: search
    QString path;   // set: this device, number ignored
};

// The card writer's line for one run of the headless writer: the port, the exchange and the
// exchange log wired as the window wires them, so every card is the window's write.
class CardSession
{
public:
    // The log and the port numbers follow the window's rules: marker, COMn entries and log file
    // in programDir (ending in '/'), else in the user's folders.
    CardSession(const QString& programDir, const UserFolders& userFolders);

    // Opens and probes as the window's open command does; `stop` is asked before each port of
    // a search. Returns the window's reason why no writer answered, empty when one did.
    QString connect(const PortChoice& choice, const std::function<bool()>& stop);
    // "COM3", or empty when the device was given by its path.
    QString portName() const;
    QString devicePath() const { return m_port.devicePath(); }

    struct Card
    {
        CardOutcome outcome = CardOutcome::ProbeFailed;
        std::optional<quint8> result;
        QString logError; // the log failed after the frame went out; the card was finished
    };
    // One write of the window's transaction. Raises LinkError when the log cannot be written
    // before the frame goes out; after that the card is finished and the error comes with it.
    Card writeCard(const CardConfiguration& configuration);

private:
    QString m_programDir;
    QString m_userDir;
    TApdComPort m_port;
    ExchangeLog m_log;
    TimedExchange m_exchange;
    int m_portNumber = 0;
    bool m_portLost = false;
};

} // namespace Vorquell
