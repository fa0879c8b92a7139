// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/devicenode.h"

#include <QFileInfo>
#include <windows.h>

// A serial port on Windows is a name in the object manager (COM3), not a file with an owner
// and a mode; the system knows whether the name exists without opening it.
namespace Vorquell {

namespace {

QString deviceName(const QString& path)
{
    QString name = path;
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name = name.mid(4);
    return name;
}

} // namespace

DeviceNode inspectDeviceNode(const QString& path)
{
    DeviceNode node;
    node.path = path;
    const QString name = deviceName(path);
    wchar_t target[1024];
    if (::QueryDosDeviceW(reinterpret_cast<const wchar_t*>(name.utf16()), target, 1024) != 0) {
        node.exists = true;
        node.kind = NodeKind::CharacterDevice;
        node.terminal = true;
        // Only opening it would tell, and opening takes the port: whoever may see it may try.
        node.accessible = true;
        return node;
    }
    const QFileInfo file(path);
    node.exists = file.exists();
    node.kind = !node.exists ? NodeKind::None : file.isDir() ? NodeKind::Directory : NodeKind::RegularFile;
    return node;
}

QString resolvedDevicePath(const QString& path)
{
    return path;
}

AdapterFacts adapterFacts(const QString&, const QString&, const QString&)
{
    return {};
}

QStringList activeConsoles(const QString&)
{
    return {};
}

} // namespace Vorquell
