// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/apdcomport.h"
#include "link/exchangelog.h"
#include "link/timedexchange.h"
#include "tests/support/ptypair.h"

#include <QTimer>
#include <chrono>

namespace Vorquell {

// A port on a real pseudo-terminal, with the window's fields and handlers wired as the window
// wires them; the device side is the test's.
class ExchangeLine
{
public:
    ExchangeLine() : exchange(port, log)
    {
        port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {device.slavePath()}));
        port.setComNumber(1);
        QObject::connect(
            &port, &TApdComPort::OnTrigger, &exchange,
            [this](TApdComPort*, quint16 msg, quint16, quint16 data) { exchange.Trigger(msg, data); });
        QObject::connect(&port, &TApdComPort::PortLost, &exchange,
                         [this] { exchange.abortWait(WaitEnd::PortLost); });
    }

    // Answers every chunk the program sends with `reply` after `delay`.
    void answerWith(const QByteArray& reply, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        QObject::connect(&device, &PtyPair::bytesReceived, &device, [this, reply, delay] {
            QTimer::singleShot(delay, Qt::PreciseTimer, &device, [this, reply] { device.write(reply); });
        });
    }

    PtyPair device;
    TApdComPort port;
    ExchangeLog log;
    TimedExchange exchange;
};

} // namespace Vorquell
