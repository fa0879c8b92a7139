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

QStringList installedProgramRoots()
{
    QStringList roots;
    for (const char* variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        const QString base = qEnvironmentVariable(variable);
        if (!base.isEmpty())
            roots.append(QDir::cleanPath(QDir::fromNativeSeparators(base)));
    }
    return roots;
}

bool isInstalledProgramFolder(const QString& folder, const QString& packagedDir)
{
    // Qt reads a folder's read-only flag, not its access rules, so Program Files looks
    // writable: an installed copy is one that lives below it (or in the package's folder).
    const QString here = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    if (here.compare(QDir::cleanPath(QFileInfo(packagedDir).absoluteFilePath()) + QLatin1Char('/'),
                     Qt::CaseInsensitive) == 0)
        return true;
    for (const QString& root : installedProgramRoots()) {
        if (here.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace Vorquell
