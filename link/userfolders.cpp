// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/userfolders.h"

#include "system/fileaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace Vorquell {

namespace {

using Kind = UserFolderFault::Kind;

// An environment variable as a folder: its text when that is an absolute path, none when it is
// not, and a fault when the file-name encoding cannot read it.
struct BaseFolder
{
    std::optional<QString> path;
    std::optional<UserFolderFault> fault;
};

BaseFolder baseFolder(const char* variable)
{
    const std::optional<QString> value = fileNameAsText(qgetenv(variable));
    if (!value)
        return {std::nullopt, UserFolderFault{Kind::NotText, QString::fromLatin1(variable)}};
    if (!QDir::isAbsolutePath(*value))
        return {};
    return {value, std::nullopt};
}

QString canonicalOrSelf(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

UserFolders UserFolders::current(bool systemWide)
{
    UserFolders folders;
    const BaseFolder home = baseFolder("HOME");
    const auto note = [&folders](const UserFolderFault& fault) {
        for (const UserFolderFault& known : std::as_const(folders.faults)) {
            if (known.variable == fault.variable)
                return;
        }
        folders.faults.append(fault);
    };
    const auto vorquellUnder = [&](const char* variable, const QString& homeRelative) -> QString {
        const BaseFolder own = baseFolder(variable);
        if (own.fault) {
            note(*own.fault);
            return {};
        }
        // XDG base directories must be absolute; a relative value counts as not set.
        if (own.path)
            return QDir::cleanPath(*own.path + QStringLiteral("/Vorquell")) + QLatin1Char('/');
        // Qt would take an empty HOME for the root, and a relative one would put the folder
        // under wherever the program was started.
        if (!home.path) {
            note(home.fault.value_or(UserFolderFault{Kind::NotAbsolute, QStringLiteral("HOME")}));
            return {};
        }
        return QDir::cleanPath(*home.path + homeRelative + QStringLiteral("/Vorquell")) + QLatin1Char('/');
    };
    folders.config = vorquellUnder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    folders.state = vorquellUnder("XDG_STATE_HOME", QStringLiteral("/.local/state"));
    if (!systemWide)
        return folders;
    const std::optional<QString> dirs = fileNameAsText(qgetenv("XDG_CONFIG_DIRS"));
    if (!dirs) {
        note(UserFolderFault{Kind::NotText, QStringLiteral("XDG_CONFIG_DIRS")});
        return folders;
    }
    for (const QString& base : dirs->split(QLatin1Char(':'))) {
        // Relative entries are ignored, as the base directory rules ask.
        if (QDir::isAbsolutePath(base))
            folders.systemConfig.append(QDir::cleanPath(base + QStringLiteral("/Vorquell")) +
                                        QLatin1Char('/'));
    }
    if (folders.systemConfig.isEmpty())
        folders.systemConfig.append(QStringLiteral("/etc/xdg/Vorquell/"));
    return folders;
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
