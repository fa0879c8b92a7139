// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ptypair.h"

#include "system/deviceholders.h"
#include "system/fileaccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

namespace Vorquell {

// Plays the device side of a pseudo-terminal for tests and deals with the lock files that serial
// ports leave for such lines. A PtyPair first waits here until no live lock names its new line,
// then has a notifier call readMaster(), so bytes arrive only while its thread's event loop runs.
// LineFlood needs no event loop, as it writes from a thread of its own.
bool awaitNoPortLock(const QString& device)
{
    const QDeadlineTimer deadline(2000);
    std::optional<PortLock> lock = portLock(device);
    while (lock && !lock->stale()) {
        if (deadline.hasExpired()) {
            qWarning("%s is still locked by %s (pid %lld) in %s", qPrintable(device),
                     qPrintable(lock->process.name), lock->process.pid, qPrintable(lock->file));
            return false;
        }
        QThread::msleep(5);
        lock = portLock(device);
    }
    return true;
}

QString serialPortLockFile(const QString& device)
{
    // mid(5) drops the leading "/dev/", so /dev/pts/3 gives "/LCK..pts_3".
    const QString name = "/LCK.." + QFileInfo(device).canonicalFilePath().mid(5).replace('/', '_');
    for (const QString& dir : defaultLockDirs()) {
        const QFileInfo folder(dir);
        if (folder.isDir() && folder.isReadable() && (QFileInfo::exists(dir + name) || folder.isWritable()))
            return dir + name;
    }
    return {};
}

void removePortLockLeftBy(const QString& device, qint64 pid)
{
    const QString file = serialPortLockFile(device);
    const std::optional<PortLock> lock = portLock(device);
    // Both the file and the pid must match, so a lock held by another process stays.
    if (lock && lock->file == file && lock->process.pid == pid)
        QFile::remove(file);
}

QString missingDevice(const QString& name)
{
    return QStringLiteral("/nonexistent-%1/%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// The thread starts during member initialisation and may use m_stop and m_written at once because
// they are declared before it. The pair must outlive this object: the thread holds a reference to
// its device end.
LineFlood::LineFlood(const PtyPair& pair, char byte)
    : m_thread([this, &device = pair.deviceEnd(), byte] {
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
    m_free = awaitNoPortLock(m_line.serialEnd());
    m_notifier = newReadNotifier(m_line.deviceEnd(), this);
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
    // The notifier goes before the descriptor it watches is closed. Clearing the pointer lets the
    // destructor run this again after a test has unplugged.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    m_line.close();
}

void PtyPair::readMaster()
{
    // Reads until nothing waits, so a burst over 4096 bytes is emitted as several chunks.
    for (;;) {
        const QByteArray chunk = readWaiting(m_line.deviceEnd(), 4096).bytes;
        if (chunk.isEmpty())
            break;
        m_received.append(chunk);
        emit bytesReceived(chunk);
    }
}

} // namespace Vorquell
