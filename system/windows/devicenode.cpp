// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/devicenode.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <windows.h>
// After windows.h, which they need.
#include <devguid.h>
#include <setupapi.h>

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

namespace {

QString deviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                             sizeof text - sizeof(wchar_t), nullptr))
        return QString();
    // A multi-string (the hardware ids) is read up to its first string.
    return QString::fromWCharArray(text);
}

QString portNameOf(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    const HKEY key = ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return QString();
    wchar_t name[64] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const bool read = ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name),
                                         &size) == ERROR_SUCCESS &&
                      type == REG_SZ;
    ::RegCloseKey(key);
    return read ? QString::fromWCharArray(name) : QString();
}

} // namespace

// What Device Manager shows of the port: its name there, the USB vendor and product numbers of
// the adapter, and its driver's maker.
AdapterFacts adapterFacts(const QString& devicePath, const QString&, const QString&)
{
    AdapterFacts facts;
    const QString wanted = deviceName(devicePath);
    const HDEVINFO devices = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return facts;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        if (portNameOf(devices, device).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        facts.product = deviceProperty(devices, device, SPDRP_FRIENDLYNAME);
        facts.driver = deviceProperty(devices, device, SPDRP_MFG);
        static const QRegularExpression usb(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch ids = usb.match(deviceProperty(devices, device, SPDRP_HARDWAREID));
        if (ids.hasMatch())
            facts.usbId = (ids.captured(1) + QLatin1Char(':') + ids.captured(2)).toLower();
        break;
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return facts;
}

QStringList activeConsoles(const QString&)
{
    return {};
}

} // namespace Vorquell
