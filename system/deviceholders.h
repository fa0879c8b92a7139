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

// Whether the system tells which processes hold a device: Linux does, for this user's processes
// at least; Windows tells no one.
bool systemNamesPortHolders();

// Where QSerialPort may keep its lock files, in the order it looks.
QStringList defaultLockDirs();

// What became of the process a serial-port lock file names.
enum class LockHolder
{
    Running,  // alive, the program the file names, and holding the device where that can be seen
    Gone,     // no such process any more
    Replaced, // its number now belongs to another program, or to one without the device open
};

struct PortLock
{
    QString file;
    ProcessInfo process; // the number the file names, and the name of what runs under it now
    QString program;     // the program the file names; empty when the file does not say
    LockHolder holder = LockHolder::Running;
    bool removable = false; // this user may remove the file

    bool stale() const { return holder != LockHolder::Running; }
};

// The serial-port lock file for this device, judged as Qt's own lock judges it: it holds the
// device only while its process lives and is the program it names. A lock older than `grace`
// milliseconds whose process this user can see without the device open holds it for nobody.
std::optional<PortLock> portLock(const QString& devicePath, const QStringList& lockDirs = defaultLockDirs(),
                                 const QString& procRoot = QStringLiteral("/proc"), qint64 grace = 5000);

// Removes the device's lock files that hold it for nobody: a stale one (see portLock), and an
// empty one older than `abandonedAge` milliseconds, left by a process that died between making
// it and writing its number (QSerialPort cannot judge such a file and refuses the port for half
// a minute). A file someone holds locked is left alone, as a live maker locks it. Returns the
// stale lock that stays because this user may not remove it.
std::optional<PortLock> removeStalePortLocks(const QString& devicePath,
                                             const QStringList& lockDirs = defaultLockDirs(),
                                             const QString& procRoot = QStringLiteral("/proc"),
                                             qint64 abandonedAge = 1000);

} // namespace Vorquell
