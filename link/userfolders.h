#pragma once

#include <QList>
#include <QString>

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
    QString variable; // "HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"
};

// The per-user place for what the program's own folder holds: installed from the package, that
// folder is root's, so a user puts COMn entries and the log marker here instead. The user's
// settings are kept here too.
struct UserFolders
{
    QString config; // COMn entries, the marker writelog.txt and the settings; ends in '/', empty for none
    QString state;  // the logs of a marker found only in `config`; ends in '/', empty for none
    // Why a folder is none, one for each variable at fault.
    QList<UserFolderFault> faults;

    // The one settings file, read and written by the program alike (not on Windows, which keeps
    // the settings in the registry); empty without a config folder.
    QString settingsFile() const
    {
        return config.isEmpty() ? QString() : config + QStringLiteral("MasterCardWriter.conf");
    }

    // $XDG_CONFIG_HOME/Vorquell/ and $XDG_STATE_HOME/Vorquell/, each variable unset, empty or
    // relative standing for ~/.config and ~/.local/state. A HOME that is not an absolute path,
    // or a variable the file-name encoding cannot read, gives no folder and a fault.
    static UserFolders current();
};

} // namespace Vorquell
