#include "mastercard/builtinsecrets.h"

#include "mastercard/usersettings.h"
#include "protocol/hexcodec.h"

#include <optional>

namespace Vorquell {

namespace {

const QString CardKeyName = QStringLiteral("cardKey");
const QString ConfigPasswordName = QStringLiteral("configPassword");
const QString Group = QStringLiteral("builtin");

QString validated(const QString& fileName, const QString& name, const std::optional<QString>& value,
                  int digits, const QString& fallback, QString& problem)
{
    if (!value)
        return fallback;
    if (!isHexOfLength(*value, digits)) {
        // The edit box would cut a longer value into a valid-looking one; refuse it loudly instead.
        problem = QStringLiteral("%1: setting %2 is not %3 hex digits")
                      .arg(fileName, Group + QLatin1Char('/') + name)
                      .arg(digits);
        qWarning("%s; using the built-in value", qPrintable(problem));
        return fallback;
    }
    return value->toUpper();
}

struct SettingValues
{
    std::optional<QString> cardKey;
    std::optional<QString> configPassword;
};

BuiltinSecrets validatedSecrets(const QString& fileName, const SettingValues& values)
{
    BuiltinSecrets secrets;
    secrets.cardKey =
        validated(fileName, CardKeyName, values.cardKey, 12, BuiltinCardKeyDefault, secrets.problem);
    secrets.configPassword = validated(fileName, ConfigPasswordName, values.configPassword, 8,
                                       BuiltinConfigPasswordDefault, secrets.problem);
    return secrets;
}

} // namespace

BuiltinSecrets readBuiltinSecrets()
{
    const UserSettings settings = readUserSettings();
    if (!settings.problem.isEmpty()) {
        qWarning("%s; using the built-in card key and password", qPrintable(settings.problem));
        return {BuiltinCardKeyDefault, BuiltinConfigPasswordDefault, settings.problem};
    }
    const auto value = [&settings](const QString& name) {
        return settings.value(Group + QLatin1Char('/') + name);
    };
    return validatedSecrets(settings.fileName, {value(CardKeyName), value(ConfigPasswordName)});
}

} // namespace Vorquell
