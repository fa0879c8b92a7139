// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Where this system keeps a user's own folders for a program, as environment variables name
// them; the program's folders are made of these.
namespace Vorquell {

// One folder: the variable naming its base, the base below the home folder when the variable
// is unset or not absolute, and the program's place below that base.
struct FolderRule
{
    const char* variable;
    QString homeRelative;
    QString below;
};

struct UserFolderRules
{
    const char* home;       // the variable naming the user's home folder
    FolderRule config;      // COMn entries, the log marker, the settings file
    FolderRule state;       // the logs
    const char* systemDirs; // the list of folders holding system-wide configuration; none when null
    QString systemDirsDefault;
    QChar systemDirsSeparator;
};

UserFolderRules userFolderRules();

// The folders below which the system installs programs for every user, whatever their rights
// say (Windows' Program Files); none where the package's folder alone is one.
QStringList installedProgramRoots();

// The folder an installed program lives in, which it never writes: its entries and marker are
// the user's and the system's instead. `packagedDir` is where the Linux package installs it.
bool isInstalledProgramFolder(const QString& folder, const QString& packagedDir);

} // namespace Vorquell
