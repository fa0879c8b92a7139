// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// Who holds a serial device: the processes with it open, from /proc, and the process a
// serial-port lock file names. Every file is read through the file module, so a FIFO or a
// device planted where a lock file or a /proc entry should be is refused, never waited on.
namespace Vorquell {

// A running process, named as it was started (the kernel's own name, /proc/<pid>/comm, is cut
// to 15 characters).
struct ProcessInfo
{
    qint64 pid = 0;
    QString name;

    bool operator==(const ProcessInfo& other) const { return pid == other.pid; }
};

QString processName(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

// Which processes hold which device paths open, from one scan of /proc/*/fd. Processes
// whose descriptors this user may not read are missing. The process at the master side of a
// pseudo-terminal is its device and never holds it.
class OpenDeviceTable
{
public:
    static OpenDeviceTable scan(const QString& procRoot = QStringLiteral("/proc"));
    QList<ProcessInfo> holders(const QString& devicePath) const;
    // False when some process's descriptors could not be read (another user's, to a normal
    // user): an empty holders() then proves nothing.
    bool complete() const { return m_complete; }

private:
    QList<QPair<QString, ProcessInfo>> m_openDevices;
    // Pseudo-terminals by the slave path whose master each process holds: that process is the
    // line's other end (a simulated writer), not a program in the way.
    QList<QPair<QString, ProcessInfo>> m_ptyMasters;
    bool m_complete = true;
};

// Where QSerialPort may keep its lock files, in the order it looks.
QStringList defaultLockDirs();

struct PortLock
{
    QString file;
    ProcessInfo process;
};

// The serial-port lock file for this device and the process it names, when one exists.
std::optional<PortLock> portLock(const QString& devicePath, const QStringList& lockDirs = defaultLockDirs(),
                                 const QString& procRoot = QStringLiteral("/proc"));

// Removes the device's lock file left by a process that died between making it and writing its
// number in it: empty, older than `age` milliseconds, and locked by nobody (a live maker locks it
// before it writes). QSerialPort cannot judge such a file and refuses the port for half a
// minute. Returns whether one was removed.
bool removeAbandonedPortLock(const QString& devicePath, const QStringList& lockDirs = defaultLockDirs(),
                             qint64 age = 1000);

} // namespace Vorquell
