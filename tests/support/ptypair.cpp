// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ptypair.h"

#include "system/deviceholders.h"
#include "system/fileaccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

namespace Vorquell {

// Plays the device side of a pseudo-terminal: the event loop reports waiting bytes, which are
// stored and then passed on as a signal, while a flood writes to the same descriptor from its own
// thread.
void awaitNoPortLock(const QString& device)
{
    const QDeadlineTimer deadline(1000);
    while (portLock(device) && !deadline.hasExpired())
        QThread::msleep(5);
}

QString missingDevice(const QString& name)
{
    return QStringLiteral("/nonexistent-%1/%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// The thread starts while members are still being initialised, so m_stop and m_written must stay
// declared before m_thread. Only the descriptor's number is copied: the pair has to stay open
// until the flood is destroyed.
LineFlood::LineFlood(const PtyPair& pair, char byte)
    : m_thread([this, device = pair.deviceEnd(), byte] {
          const QByteArray chunk(4096, byte);
          while (!m_stop) {
              const Result<void, ShortWrite> sent = writeAll(device, chunk);
              m_written += sent.ok() ? chunk.size() : sent.fault().written;
              // The line is full: the reader is behind, which is the point.
              if (!sent.ok())
                  std::this_thread::yield();
          }
      })
{
}

LineFlood::~LineFlood()
{
    m_stop = true;
    m_thread.join();
}

PtyPair::PtyPair(QObject* parent) : QObject(parent)
{
    if (!m_line.isValid())
        return;
    awaitNoPortLock(m_line.serialEnd());
    m_notifier = new QSocketNotifier(m_line.deviceEnd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPair::readMaster);
}

PtyPair::~PtyPair()
{
    unplug();
}

void PtyPair::write(const QByteArray& bytes)
{
    if (isValid())
        (void)writeAll(m_line.deviceEnd(), bytes);
}

void PtyPair::unplug()
{
    // The notifier goes before the descriptor closes, or it would watch a closed or reused number.
    // The null check lets a second call, as from the destructor, pass.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    m_line.close();
}

void PtyPair::readMaster()
{
    for (;;) {
        const QByteArray chunk = readWaiting(m_line.deviceEnd(), 4096).bytes;
        if (chunk.isEmpty())
            break;
        m_received.append(chunk);
        emit bytesReceived(chunk);
    }
}

} // namespace Vorquell
