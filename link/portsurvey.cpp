// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portsurvey.h"

#include "link/portmap.h"
#include "link/writerconnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace Vorquell {

namespace {

void findHolders(PortListingEntry& port, const OpenDeviceTable& table, const ListingSources& sources)
{
    // Whatever this process holds is not in another's way: the listing inherits its parent's
    // descriptors, and the window may still have its last port open after a search.
    const qint64 self = QCoreApplication::applicationPid();
    if (const std::optional<PortLock> lock = portLock(port.device, sources.lockDirs, sources.procRoot)) {
        if (lock->stale())
            port.staleLock = lock;
        else if (lock->process.pid != self)
            port.heldBy.append(lock->process);
    }
    for (const ProcessInfo& p : table.holders(port.device)) {
        if (p.pid != self && !port.heldBy.contains(p))
            port.heldBy.append(p);
    }
}

// Without a table the holders are not looked for.
PortListingEntry describe(int number, const QString& entry, const QString& device,
                          const OpenDeviceTable* table, const ListingSources& sources)
{
    PortListingEntry port;
    port.number = number;
    port.entry = entry;
    port.device = device;
    if (device.isEmpty())
        return port;
    port.node = inspectDeviceNode(device);
    if (!port.node.exists)
        return port;
    // Whatever holds a file that is no serial line (/dev/null, a folder) is not in the way.
    if (!port.node.terminal)
        return port;
    port.adapter = adapterFacts(device, sources.sysRoot, sources.byIdDir);
    if (!table) {
        port.heldByKnown = false;
        return port;
    }
    findHolders(port, *table, sources);
    port.heldByKnown = !port.heldBy.isEmpty() || table->complete();
    return port;
}

QList<PortListingEntry> survey(const PortMap& map, const QStringList& consolePorts,
                               const ListingSources& sources, const OpenDeviceTable* table)
{
    QList<PortListingEntry> ports;
    for (int n = 1; n <= HighestPortNumber; ++n) {
        const QString folder = map.entryFolderFor(n);
        const QString entry = folder.isEmpty() ? QString() : folder + QStringLiteral("COM%1").arg(n);
        const QFileInfo entryInfo(entry);
        // A dangling entry names where it leads, which is what the operator has to fix.
        QString device = map.pathFor(n);
        if (entryInfo.isSymLink() && !entryInfo.exists())
            device = entryInfo.symLinkTarget();
        PortListingEntry port = describe(n, entry, device, table, sources);
        port.folder = folder;
        if (!folder.isEmpty())
            port.origin = folder == map.programDir() ? EntryOrigin::Program
                          : folder == map.userDir()  ? EntryOrigin::User
                                                     : EntryOrigin::SystemWide;
        ports.append(port);
    }
    for (const QString& console : consolePorts) {
        PortListingEntry port = describe(0, QString(), console, table, sources);
        port.exclusion = PortExclusion::KernelConsole;
        ports.append(port);
    }
    return ports;
}

} // namespace

QList<PortListingEntry> surveyPorts(const PortMap& map, const QStringList& consolePorts,
                                    const ListingSources& sources)
{
    const OpenDeviceTable table = OpenDeviceTable::scan(sources.procRoot);
    return survey(map, consolePorts, sources, &table);
}

QList<PortListingEntry> surveyPortDevices(const PortMap& map, const ListingSources& sources)
{
    return survey(map, {}, sources, nullptr);
}

QStringList consoleSerialPorts()
{
    const QStringList consoles = activeConsoles();
    if (consoles.isEmpty())
        return {};
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (consoles.contains(info.portName()))
            ports.append(info.systemLocation());
    }
    return ports;
}

} // namespace Vorquell
