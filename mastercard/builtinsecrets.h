// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/settingsfault.h"

#include <QList>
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
    // What of the settings was not taken as written: the file left unread, or each value of
    // the wrong form, then each unknown key. The built-in value stands in for what was not taken.
    QList<SettingsFault> faults;
};

inline const QString BuiltinCardKeyDefault = QStringLiteral("5D27A9C3E14B");
inline const QString BuiltinConfigPasswordDefault = QStringLiteral("6B1E4D92");

// From the user settings: a value that is not exactly the key's or the password's number of hex
// digits is passed over, and so is a settings file that cannot be read; a key the file should
// not hold is a fault too, as it may be the key or password misspelt. Warns about nothing:
// each front end says the faults in its own way.
BuiltinSecrets readBuiltinSecrets();

} // namespace Vorquell
