// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/builtinsecrets.h"

#include "mastercard/usersettings.h"
#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"

#include <utility>

namespace Vorquell {

BuiltinSecrets readBuiltinSecrets()
{
    const Result<UserSettings, SettingsFault> settings = readUserSettings();
    if (!settings.ok())
        return {BuiltinCardKeyDefault, BuiltinConfigPasswordDefault, {settings.fault()}};
    BuiltinSecrets secrets;
    const auto taken = [&](const QString& key, int digits, const QString& builtIn) {
        const std::optional<QString> value = settings->value(key);
        if (!value)
            return builtIn;
        // The edit box would cut a longer value into a valid-looking one; refuse it loudly instead.
        if (!isHexOfLength(*value, digits)) {
            secrets.faults.append({SettingsFaultKind::BadValue, settings->fileName, {}, key, digits});
            return builtIn;
        }
        return value->toUpper();
    };
    secrets.cardKey =
        taken(QStringLiteral("builtin/cardKey"), Protocol::CardKeyDigits, BuiltinCardKeyDefault);
    secrets.configPassword = taken(QStringLiteral("builtin/configPassword"), Protocol::ConfigPasswordDigits,
                                   BuiltinConfigPasswordDefault);
    QStringList unknown;
    for (auto it = settings->values.constBegin(); it != settings->values.constEnd(); ++it) {
        if (!KnownUserSettings.contains(it.key()))
            unknown << it.key();
    }
    unknown.sort();
    for (const QString& key : std::as_const(unknown))
        secrets.faults.append(
            {SettingsFaultKind::UnknownKey, settings->fileName, {}, key, 0, settings->lines.value(key)});
    return secrets;
}

} // namespace Vorquell
