// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/deviceholders.h"
#include "system/devicenode.h"

#include <QList>
#include <QString>
#include <optional>

namespace Vorquell {

class PortMap;

// Why a port the system has is left out of the numbering.
enum class PortExclusion
{
    None,
    KernelConsole, // the kernel writes its messages there
};

// Where a port's number comes from: a COMn entry in the program's own folder, the per-user one
// or a system-wide one, or else the system's numbering.
enum class EntryOrigin
{
    Program,
    User,
    SystemWide,
    System,
};

// One numbered port as the program would open it, or a system port that gets no number.
struct PortListingEntry
{
    int number = 0;                           // 1..12; 0 for a port left out of the numbering
    QString entry;                            // the COMn entry that owns the number, empty for a system port
    QString folder;                           // the folder holding that entry, ending in '/'
    EntryOrigin origin = EntryOrigin::System; // where the number came from
    QString device; // the path that would be opened; empty when nothing has the number
    PortExclusion exclusion = PortExclusion::None; // why a system port has no number
    DeviceNode node;
    AdapterFacts adapter;
    QList<ProcessInfo> heldBy;         // lock file holder and processes with the device open
    std::optional<PortLock> staleLock; // a lock file left by a program that is gone
    bool heldByKnown = true;           // false: no holder seen, but other users' processes are hidden
};

// Where the listing looks; tests point it elsewhere.
struct ListingSources
{
    QString sysRoot = QStringLiteral("/sys");
    QString byIdDir = QStringLiteral("/dev/serial/by-id");
    QStringList lockDirs = defaultLockDirs();
    QString procRoot = QStringLiteral("/proc");
};

// COM1..COM12 under the window's numbering, then the system ports the console uses.
QList<PortListingEntry> surveyPorts(const PortMap& map, const QStringList& consolePorts,
                                    const ListingSources& sources = {});

// The same numbered ports with their devices and adapters only: who holds them is not looked
// for, which takes a scan of every process's open files.
QList<PortListingEntry> surveyPortDevices(const PortMap& map, const ListingSources& sources = {});
// System serial ports that are the active kernel console, e.g. "/dev/ttyS0".
QStringList consoleSerialPorts();

} // namespace Vorquell
