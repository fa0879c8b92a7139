// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/settingswords.h"

#include "mastercard/usersettings.h"
#include "system/fileaccess.h"
#include "tools/words/secretnames.h"

#include <QCoreApplication>

namespace Vorquell {

// The settings file's words are English, as the tools print them; the Chinese window gives them
// in Chinese through its translator.
struct SettingsWords
{
    Q_DECLARE_TR_FUNCTIONS(Vorquell::SettingsWords)
};

// Picks the reason by the kind of fault and puts the file's name before it through one lambda, so
// that the two callers below need only add their own ending.
QString settingsFaultText(const SettingsFault& fault)
{
    const auto named = [&fault](const QString& reason) {
        return fault.file + QStringLiteral(": ") + reason;
    };
    switch (fault.kind) {
    case SettingsFaultKind::NotRegular:
        return named(SettingsWords::tr("not a regular file"));
    case SettingsFaultKind::TooLarge:
        return named(SettingsWords::tr("larger than %1 KB").arg(MaxSettingsFileBytes / 1024));
    case SettingsFaultKind::Unreadable:
        return named(fault.error.text());
    case SettingsFaultKind::Unwritable:
        return named(SettingsWords::tr("cannot be written"));
    case SettingsFaultKind::BadValue:
        // Tells the key and how many digits it wants, but not the value found, which may be a
        // mistyped secret.
        return named(SettingsWords::tr("setting %1 is not %2 hex digits").arg(fault.key).arg(fault.digits));
    case SettingsFaultKind::UnknownKey:
        // A name that may be a secret put in the wrong place is not repeated.
        if (unknownNameMayBeShown(fault.key, KnownUserSettings))
            return named(SettingsWords::tr("unknown setting %1 (misspelt?)").arg(fault.key));
        // The line number lets the user find the entry without its name being repeated; a line of
        // 0 or less has no place to tell.
        if (fault.line > 0)
            return named(SettingsWords::tr("line %1: unknown setting (misspelt?)").arg(fault.line));
        return named(SettingsWords::tr("an unknown setting, not named as it may hold a secret (misspelt?)"));
    case SettingsFaultKind::Dangling:
        return named(SettingsWords::tr("a symbolic link to nothing"));
    }
    // The cases above all return. A kind added without a case would arrive here, which is
    // undefined behaviour.
    Q_UNREACHABLE();
}

// Prints one warning per fault, with an ending that says what the fault cost: a bad value loses
// that value, an unknown key nothing, and any other kind both the card key and the password.
void warnAboutStartSecrets(const BuiltinSecrets& secrets)
{
    for (const SettingsFault& fault : secrets.faults) {
        if (fault.kind == SettingsFaultKind::BadValue)
            qWarning("%s; using the built-in value", qPrintable(settingsFaultText(fault)));
        else if (fault.kind == SettingsFaultKind::UnknownKey)
            qWarning("%s; not used", qPrintable(settingsFaultText(fault)));
        else
            qWarning("%s; using the built-in card key and password", qPrintable(settingsFaultText(fault)));
    }
}

QString startSecretsStopText(const SettingsFault& fault)
{
    // Goes through settingsFaultText, so a name withheld there is withheld here too.
    return settingsFaultText(fault) + QStringLiteral("; nothing sent");
}

} // namespace Vorquell
