// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/userfolderrules.h"

#include <QDir>
#include <QFileInfo>

namespace Vorquell {

UserFolderRules userFolderRules()
{
    return {"USERPROFILE",
            {"APPDATA", QStringLiteral("/AppData/Roaming"), QStringLiteral("/Vorquell")},
            {"LOCALAPPDATA", QStringLiteral("/AppData/Local"), QStringLiteral("/Vorquell/logs")},
            nullptr,
            QString(),
            QChar()};
}

bool isInstalledProgramFolder(const QString& folder, const QString&)
{
    // Qt reads a folder's read-only flag, not its access rules, so Program Files looks
    // writable: an installed copy is one that lives below it.
    const QString here = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).toLower() + QLatin1Char('/');
    for (const char* variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        const QString base = qEnvironmentVariable(variable);
        if (!base.isEmpty() &&
            here.startsWith(QDir::cleanPath(QDir::fromNativeSeparators(base)).toLower() + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace Vorquell
