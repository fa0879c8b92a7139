#pragma once

#include <QString>

namespace Vorquell {

// The card key and configuration password the edit boxes show at start. A site may set its
// own in the user settings (keys "builtin/cardKey" and "builtin/configPassword" of
// $XDG_CONFIG_HOME/Vorquell/MasterCardWriter.conf; on Windows the registry's
// HKEY_CURRENT_USER\Software\Vorquell\MasterCardWriter); the program only reads them.
struct BuiltinSecrets
{
    QString cardKey;
    QString configPassword;
    // Why the settings file was not taken as written (unreadable, or a value of the wrong
    // form), naming the file; empty when it was, or when there is none.
    QString problem;
};

inline const QString BuiltinCardKeyDefault = QStringLiteral("5D27A9C3E14B");
inline const QString BuiltinConfigPasswordDefault = QStringLiteral("6B1E4D92");

// From the user settings. A settings file that is not a regular file of at most 64 KB is
// warned about on standard error and left unread; a value that is not exactly 12 resp. 8 hex
// digits is warned about on standard error, naming the file, and replaced by the built-in one.
BuiltinSecrets readBuiltinSecrets();

} // namespace Vorquell
