#pragma once

#include <QString>

namespace Vorquell {

// The per-user place for what the program's own folder holds: installed from the package, that
// folder is root's, so a user puts COMn entries and the log marker here instead. The user's
// settings are kept here too.
struct UserFolders
{
    QString config; // COMn entries, the marker writelog.txt and the settings; ends in '/', empty for none
    QString state;  // the logs of a marker found only in `config`; ends in '/'

    // The one settings file, read and written by the program alike (not on Windows, which keeps
    // the settings in the registry).
    QString settingsFile() const { return config + QStringLiteral("MasterCardWriter.conf"); }

    // $XDG_CONFIG_HOME/Vorquell/ and $XDG_STATE_HOME/Vorquell/, each variable unset, empty or
    // relative standing for ~/.config and ~/.local/state.
    static UserFolders current();
};

} // namespace Vorquell
