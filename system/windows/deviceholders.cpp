// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/deviceholders.h"

#include <windows.h>

// Windows keeps no lock files and tells no one which process holds a port open: who holds one
// is not known here, and the table says so.
namespace Vorquell {

QString processName(qint64 pid, const QString&)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return QString();
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    QString name;
    if (::QueryFullProcessImageNameW(process, 0, path, &size))
        name = QString::fromWCharArray(path, int(size)).section(QLatin1Char('\\'), -1);
    ::CloseHandle(process);
    return name;
}

OpenDeviceTable OpenDeviceTable::scan(const QString&)
{
    OpenDeviceTable table;
    table.m_complete = false;
    return table;
}

QList<ProcessInfo> OpenDeviceTable::holders(const QString&) const
{
    return {};
}

bool systemNamesPortHolders()
{
    return false;
}

QStringList defaultLockDirs()
{
    return {};
}

std::optional<PortLock> portLock(const QString&, const QStringList&, const QString&, qint64)
{
    return std::nullopt;
}

std::optional<PortLock> removeStalePortLocks(const QString&, const QStringList&, const QString&, qint64)
{
    return std::nullopt;
}

} // namespace Vorquell
