#include "link/userfolders.h"

#include <QDir>

namespace Vorquell {

namespace {

QString vorquellUnder(const char* variable, const QString& homeRelative)
{
    QString base = qEnvironmentVariable(variable);
    // XDG base directories must be absolute; a relative value counts as not set.
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + homeRelative;
    return QDir::cleanPath(base + QStringLiteral("/Vorquell")) + QLatin1Char('/');
}

} // namespace

UserFolders UserFolders::current()
{
    return {vorquellUnder("XDG_CONFIG_HOME", QStringLiteral("/.config")),
            vorquellUnder("XDG_STATE_HOME", QStringLiteral("/.local/state"))};
}

} // namespace Vorquell
