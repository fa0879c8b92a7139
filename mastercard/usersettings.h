// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/settingsfault.h"
#include "system/result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Vorquell {

// The program's user settings: the file MasterCardWriter.conf in the user's folder
// (link/userfolders.h), on Windows the registry's HKEY_CURRENT_USER\Software\Vorquell\MasterCardWriter.
// Every key the file may hold. Any other is a misspelling ("[bulitin]", "cardkey"), and would
// leave its value silently unused: the start values report it.
inline const QStringList KnownUserSettings = {
    QStringLiteral("builtin/cardKey"),  QStringLiteral("builtin/configPassword"),
    QStringLiteral("ui/language"),      QStringLiteral("record/issued"),
    QStringLiteral("ui/profileFolder"), QStringLiteral("ui/restoreChoices"),
    QStringLiteral("ui/lastPort"),
};

struct UserSettings
{
    QString fileName;
    QHash<QString, QString> values; // "group/key" to value, as QSettings reads them
    QHash<QString, int> lines;      // "group/key" to its line in the file; none from the registry

    std::optional<QString> value(const QString& key) const;
};

// Checked and read through one descriptor, opened without waiting, so a FIFO cannot hold up
// the start and nothing put at the path meanwhile is read unchecked. No file holds no values; a
// file that is not a regular file of at most MaxSettingsFileBytes is left unread, and so is a
// symbolic link to nothing, which looks like no file but means one is missing.
Result<UserSettings, SettingsFault> readUserSettings();

// Where the settings are kept, as a person finds them: the file, or the registry key.
QString userSettingsLocation();

// One value; none when it is not set or the settings cannot be read.
std::optional<QString> userSetting(const QString& key);

// Keeps one value through QSettings, which rewrites the file with every value it holds (but not
// its comments).
Result<void, SettingsFault> writeUserSetting(const QString& key, const QString& value);

} // namespace Vorquell
