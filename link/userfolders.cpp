#include "link/userfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QStringList systemConfigFolders()
{
    QStringList folders;
    for (const QString& base : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
        // Relative entries are ignored, as the base directory rules ask.
        if (QDir::isAbsolutePath(base))
            folders.append(QDir::cleanPath(base + QStringLiteral("/Vorquell")) + QLatin1Char('/'));
    }
    if (folders.isEmpty())
        folders.append(QStringLiteral("/etc/xdg/Vorquell/"));
    return folders;
}

QString canonicalOrSelf(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

UserFolders UserFolders::current(bool systemWide)
{
    return {vorquellUnder("XDG_CONFIG_HOME", QStringLiteral("/.config")),
            vorquellUnder("XDG_STATE_HOME", QStringLiteral("/.local/state")),
            systemWide ? systemConfigFolders() : QStringList()};
}

ProgramFolders ProgramFolders::forProgramIn(const QString& folder, const QString& packagedDir)
{
    // Root may write the package's folder too, but it still belongs to the package.
    const bool shared =
        canonicalOrSelf(folder) == canonicalOrSelf(packagedDir) || !QFileInfo(folder).isWritable();
    if (shared)
        return {QString(), UserFolders::current(true)};
    return {QDir::cleanPath(folder) + QLatin1Char('/'), UserFolders::current()};
}

ProgramFolders ProgramFolders::current()
{
    return forProgramIn(QCoreApplication::applicationDirPath(), QStringLiteral(VORQUELL_PACKAGED_DIR));
}

} // namespace Vorquell
