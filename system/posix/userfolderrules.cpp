// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/userfolderrules.h"

#include <QDir>
#include <QFileInfo>

namespace Vorquell {

UserFolderRules userFolderRules()
{
    return {"HOME",
            {"XDG_CONFIG_HOME", QStringLiteral("/.config"), QStringLiteral("/Vorquell")},
            {"XDG_STATE_HOME", QStringLiteral("/.local/state"), QStringLiteral("/Vorquell")},
            "XDG_CONFIG_DIRS",
            QStringLiteral("/etc/xdg"),
            QLatin1Char(':')};
}

QStringList installedProgramRoots()
{
    return {};
}

bool isInstalledProgramFolder(const QString& folder, const QString& packagedDir)
{
    const auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
    };
    // Root may write the package's folder too, but it still belongs to the package.
    return canonical(folder) == canonical(packagedDir) || !QFileInfo(folder).isWritable();
}

} // namespace Vorquell
