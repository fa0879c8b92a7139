#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace Vorquell {

// What the file system says about a device path, read without opening it.
struct DeviceNode
{
    QString path;
    bool exists = false;
    QString owner;
    QString group;
    QString mode;                   // as ls shows it, e.g. "crw-rw----"
    bool groupMayReadWrite = false; // joining the group would give access
    bool accessible = false;        // this process may open it for reading and writing
    bool accessDenied = false;      // access(2) said EACCES
    QString kind;                   // "character device", "directory", "regular file", …
    bool terminal = false;          // a terminal device, which is what a serial port is
};

DeviceNode inspectDeviceNode(const QString& path);

// A running process, named as /proc/<pid>/comm names it.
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

// Facts of a USB serial adapter that /sys and /dev/serial/by-id give, empty where absent.
struct AdapterFacts
{
    QString byId;    // /dev/serial/by-id/... link that leads to the device
    QString usbId;   // "0403:6001"
    QString product; // the adapter's own product text
    QString driver;  // kernel driver of the tty, e.g. ftdi_sio
};

AdapterFacts adapterFacts(const QString& devicePath, const QString& sysRoot = QStringLiteral("/sys"),
                          const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));

} // namespace Vorquell
