/*
 * Supplies the card key and configuration password from the user's settings store: the overload
 * without arguments opens the store and passes it to the other, which checks each value
 * separately, so a missing or malformed entry falls back to its default without affecting the
 * other.
 */
#include "builtinsecrets.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

QString validated(const QSettings& settings, const QString& key, int digits, const QString& fallback)
{
    if (!settings.contains(key)) {
        return fallback;
    }
    const QString value = settings.value(key).toString();
    // For 12 digits the pattern reads \A[0-9A-Fa-f]{12}\z. Unlike $, \z also refuses a trailing
    // line break.
    const QRegularExpression hexDigits(QStringLiteral("\\A[0-9A-Fa-f]{%1}\\z").arg(digits));
    if (!hexDigits.match(value).hasMatch()) {
        // The edit box would cut a longer value into a valid-looking one; refuse it loudly instead.
        qWarning("setting %s of %s is not %d hex digits; using the built-in value", qPrintable(key),
                 qPrintable(settings.fileName()), digits);
        return fallback;
    }
    return value.toUpper();
}

} // namespace

BuiltinSecrets ReadBuiltinSecrets()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorquell"),
                             QStringLiteral("MasterCardWriter"));
    return ReadBuiltinSecrets(settings);
}

BuiltinSecrets ReadBuiltinSecrets(const QSettings& settings)
{
    return {validated(settings, QStringLiteral("builtin/cardKey"), 12, BuiltinCardKeyDefault),
            validated(settings, QStringLiteral("builtin/configPassword"), 8, BuiltinConfigPasswordDefault)};
}
