// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Vorquell {

// Why the environment gave no per-user folder: the variable that could not stand for one.
struct UserFolderFault
{
    enum class Kind
    {
        NotAbsolute, // HOME empty, unset or relative: the folder would land at the root or here
        NotText,     // bytes the file-name encoding cannot read: the folder would be another
    };
    Kind kind = Kind::NotAbsolute;
    QString variable; // "HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CONFIG_DIRS"
};

// The per-user place for what the program's own folder holds: installed from the package, that
// folder is root's, so a user puts COMn entries and the log marker here instead. The user's
// settings are kept here too.
struct UserFolders
{
    QString config; // COMn entries, the marker writelog.txt and the settings; ends in '/', empty for none
    QString
        state; // the logs of a marker found only in `config` or `systemConfig`; ends in '/', empty for none
    // Why a folder is none, one for each variable at fault.
    QList<UserFolderFault> faults;
    // Root's entries and marker for every user of a program installed for all of them, read after
    // `config`: each of $XDG_CONFIG_DIRS (/etc/xdg without it) with Vorquell/, each ending in '/'.
    QStringList systemConfig;

    // The one settings file, read and written by the program alike (not on Windows, which keeps
    // the settings in the registry); empty without a config folder.
    QString settingsFile() const
    {
        return config.isEmpty() ? QString() : config + QStringLiteral("MasterCardWriter.conf");
    }

    // $XDG_CONFIG_HOME/Vorquell/ and $XDG_STATE_HOME/Vorquell/, each variable unset, empty or
    // relative standing for ~/.config and ~/.local/state. A HOME that is not an absolute path,
    // or a variable the file-name encoding cannot read, gives no folder and a fault.
    // `systemConfig` only when systemWide.
    static UserFolders current(bool systemWide = false);
};

// Where a program finds its COMn entries and log marker, and where it logs.
struct ProgramFolders
{
    // The program's own folder, ending in '/', for a copy with a folder of its own; empty for one
    // installed for every user, whose folder is the package's: nothing is put or written there.
    QString program;
    UserFolders user; // with the system-wide folders exactly when `program` is empty

    // Where this user makes a COMn entry: the program's own folder, else the per-user one.
    QString entryFolder() const { return program.isEmpty() ? user.config : program; }

    static ProgramFolders current();
    // The folder the program runs from; packagedDir is where the package installs it.
    static ProgramFolders forProgramIn(const QString& folder, const QString& packagedDir);
};

} // namespace Vorquell
