#pragma once

#include <QString>

class QSettings;

// The card key and configuration password the edit boxes show at start. A site may set its
// own in the user settings (organisation "Vorquell", application "MasterCardWriter", keys
// "builtin/cardKey" and "builtin/configPassword"); the program only reads them.
struct BuiltinSecrets
{
    QString cardKey;
    QString configPassword;
};

inline const QString BuiltinCardKeyDefault = QStringLiteral("5D27A9C3E14B");
inline const QString BuiltinConfigPasswordDefault = QStringLiteral("6B1E4D92");

// From the user's native settings store.
BuiltinSecrets ReadBuiltinSecrets();
// From the given settings; a value that is not exactly 12 resp. 8 hex digits is warned
// about on standard error and replaced by the built-in one.
BuiltinSecrets ReadBuiltinSecrets(const QSettings& settings);
