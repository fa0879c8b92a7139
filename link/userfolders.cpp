// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/userfolders.h"

#include "system/fileaccess.h"
#include "system/userfolderrules.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

UserFolders UserFolders::current(bool systemWide)
{
    UserFolders folders;
    const UserFolderRules rules = userFolderRules();
    const BaseFolder home = baseFolder(rules.home);
    const auto note = [&folders](const UserFolderFault& fault) {
        for (const UserFolderFault& known : std::as_const(folders.faults)) {
            if (known.variable == fault.variable)
                return;
        }
        folders.faults.append(fault);
    };
    const auto vorquellUnder = [&](const FolderRule& rule) -> QString {
        const BaseFolder own = baseFolder(rule.variable);
        if (own.fault) {
            note(*own.fault);
            return {};
        }
        // XDG base directories must be absolute; a relative value counts as not set.
        if (own.path)
            return QDir::cleanPath(*own.path + rule.below) + QLatin1Char('/');
        // Qt would take an empty HOME for the root, and a relative one would put the folder
        // under wherever the program was started.
        if (!home.path) {
            note(home.fault.value_or(UserFolderFault{Kind::NotAbsolute, QString::fromLatin1(rules.home)}));
            return {};
        }
        return QDir::cleanPath(*home.path + rule.homeRelative + rule.below) + QLatin1Char('/');
    };
    folders.config = vorquellUnder(rules.config);
    folders.state = vorquellUnder(rules.state);
    if (!systemWide || !rules.systemDirs)
        return folders;
    const std::optional<QString> dirs = fileNameAsText(qgetenv(rules.systemDirs));
    if (!dirs) {
        note(UserFolderFault{Kind::NotText, QString::fromLatin1(rules.systemDirs)});
        return folders;
    }
    for (const QString& base : dirs->split(rules.systemDirsSeparator)) {
        // Relative entries are ignored, as the base directory rules ask.
        if (QDir::isAbsolutePath(base))
            folders.systemConfig.append(QDir::cleanPath(base + rules.config.below) + QLatin1Char('/'));
    }
    if (folders.systemConfig.isEmpty())
        folders.systemConfig.append(QDir::cleanPath(rules.systemDirsDefault + rules.config.below) +
                                    QLatin1Char('/'));
    return folders;
}

ProgramFolders ProgramFolders::forProgramIn(const QString& folder, const QString& packagedDir)
{
    if (isInstalledProgramFolder(folder, packagedDir))
        return {QString(), UserFolders::current(true)};
    return {QDir::cleanPath(folder) + QLatin1Char('/'), UserFolders::current()};
}

ProgramFolders ProgramFolders::current()
{
    return forProgramIn(QCoreApplication::applicationDirPath(), QStringLiteral(VORQUELL_PACKAGED_DIR));
}

} // namespace Vorquell
