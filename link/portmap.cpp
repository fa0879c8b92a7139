// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portmap.h"

#include "system/devicenode.h"
#include "system/serialportnames.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <tuple>

namespace Vorquell {

// m_listPending stays false here, so the given list is final and pathFor() does not ask the system
// for another.
PortMap::PortMap(QString programDir, QStringList systemPorts, QString userDir, QStringList systemWideDirs)
    : m_programDir(std::move(programDir)), m_userDir(std::move(userDir)),
      m_systemWideDirs(std::move(systemWideDirs)), m_systemPorts(std::move(systemPorts))
{
}

QStringList PortMap::orderSystemPorts(const QStringList& devicePaths, const QStringList& consoles)
{
    auto rank = [](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("ttyUSB")))
            return 0;
        if (name.startsWith(QLatin1String("ttyACM")))
            return 1;
        return 2;
    };
    QStringList ports;
    for (const QString& path : devicePaths) {
        // Consoles are compared by bare name, so ttyS0 leaves out /dev/ttyS0.
        if (!consoles.contains(QFileInfo(path).fileName()))
            ports.append(path);
    }
    // ttyUSB2 before ttyUSB10: the name without its trailing number, then the number.
    auto key = [&](const QString& path) {
        // /dev/ttyUSB10 splits into /dev/ttyUSB and 10, which sorts after 2. A name without a
        // trailing number counts as 0.
        qsizetype digits = path.size();
        while (digits > 0 && path.at(digits - 1).isDigit())
            --digits;
        return std::make_tuple(rank(path), path.left(digits), path.mid(digits).toULongLong());
    };
    std::stable_sort(ports.begin(), ports.end(),
                     [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return ports;
}

PortMap PortMap::current(const ProgramFolders& folders)
{
    PortMap map(folders.program, {}, folders.user.config, folders.user.systemConfig);
    map.m_listPending = !systemNumbersSerialPorts();
    return map;
}

QStringList PortMap::listSystemPorts()
{
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths.append(info.systemLocation());
    return orderSystemPorts(paths, activeConsoles());
}

PortMap PortMap::forDevice(const QString& devicePath)
{
    PortMap map;
    map.m_device = devicePath;
    return map;
}

QString PortMap::pathFor(int n) const
{
    if (n < 1)
        return {};
    // The lock file is named after the path opened, so open the device's own name.
    const auto canonical = [](const QString& path) {
        // canonicalFilePath() is empty for a path that does not exist. Keeping the path as given
        // lets a dangling COM3 fail under its own name instead of looking like a number nobody
        // has.
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
    if (!m_device.isEmpty())
        return n == 1 ? canonical(m_device) : QString();
    if (systemNumbersSerialPorts())
        return systemSerialPortName(n);
    // An entry takes over its own number and shifts no other: with only COM1 present, port 2 is
    // still the second port of the system's list.
    if (const QString folder = entryFolderFor(n); !folder.isEmpty())
        return canonical(folder + QStringLiteral("COM%1").arg(n));
    // The list is fetched once and kept, even when empty, so numbers stay the same for the life of
    // this map. This const method changes members, so calls from several threads on one map need a
    // lock.
    if (m_listPending) {
        m_systemPorts = listSystemPorts();
        m_listPending = false;
    }
    return n <= m_systemPorts.size() ? m_systemPorts.at(n - 1) : QString();
}

QString PortMap::entryFolderFor(int n) const
{
    if (n < 1 || systemNumbersSerialPorts())
        return {};
    for (const QString& folder : QStringList{m_programDir, m_userDir} + m_systemWideDirs) {
        // An empty folder would make the entry a path relative to wherever the program started.
        if (folder.isEmpty())
            continue;
        const QFileInfo entry(folder + QStringLiteral("COM%1").arg(n));
        // isSymLink() lets a dangling entry still own its number; with exists() alone the number
        // would pass silently to a later folder or to a system port.
        if (entry.exists() || entry.isSymLink())
            return folder;
    }
    return {};
}

} // namespace Vorquell
