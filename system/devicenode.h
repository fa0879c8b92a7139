// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the system tells about a serial device without opening it: its node, the USB adapter
// behind it and whether the kernel console uses it.
namespace Vorquell {

// What kind of node stands at a path.
enum class NodeKind
{
    None, // nothing there
    CharacterDevice,
    Directory,
    RegularFile,
    BlockDevice,
    NamedPipe,
    Socket,
    Other
};

struct DeviceNode
{
    QString path;
    bool exists = false;
    QString owner;
    QString group;
    QString mode;                   // as ls shows it, e.g. "crw-rw----"
    bool groupMayReadWrite = false; // joining the group would give access
    bool accessible = false;        // this process may open it for reading and writing
    bool accessDenied = false;      // the system refused access, rather than found nothing
    NodeKind kind = NodeKind::None;
    bool terminal = false; // a terminal device, which is what a serial port is
    // The system's console or a virtual terminal of its screen (/dev/console, /dev/tty0…): a
    // terminal, but no serial line.
    bool console = false;
};

DeviceNode inspectDeviceNode(const QString& path);

// The device's own name when the path leads to one (through COMn entries and by-id links); the
// path itself otherwise.
QString resolvedDevicePath(const QString& path);

// Facts of a USB serial adapter that /sys and /dev/serial/by-id give (on Windows, Device
// Manager's list of ports), empty where absent.
struct AdapterFacts
{
    QString byId;    // /dev/serial/by-id/... link that leads to the device; none on Windows
    QString usbId;   // "0403:6001"
    QString product; // the adapter's own product text; on Windows its name in Device Manager
    QString driver;  // kernel driver of the tty, e.g. ftdi_sio; on Windows the driver's maker
};

AdapterFacts adapterFacts(const QString& devicePath, const QString& sysRoot = QStringLiteral("/sys"),
                          const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));

// The devices the kernel console writes to, by name ("ttyS0", "tty0").
QStringList activeConsoles(const QString& sysRoot = QStringLiteral("/sys"));

} // namespace Vorquell
