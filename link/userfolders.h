#pragma once

#include <QString>

namespace Vorquell {

// The per-user place for what the program's own folder holds: installed from the package, that
// folder is root's, so a user puts COMn entries and the log marker here instead.
struct UserFolders
{
    QString config; // COMn entries and the marker writelog.txt; ends in '/', empty for none
    QString state;  // the logs of a marker found only in `config`; ends in '/'

    // $XDG_CONFIG_HOME/Vorquell/ and $XDG_STATE_HOME/Vorquell/, each variable unset, empty or
    // relative standing for ~/.config and ~/.local/state.
    static UserFolders current();
};

} // namespace Vorquell
