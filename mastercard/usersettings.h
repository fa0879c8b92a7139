#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace Vorquell {

// The program's user settings: on Linux the one file $XDG_CONFIG_HOME/Vorquell/MasterCardWriter.conf,
// on Windows the registry's HKEY_CURRENT_USER\Software\Vorquell\MasterCardWriter.
struct UserSettings
{
    QString fileName;
    // Why the file was left unread (not a regular file of at most 64 KB, or unreadable), naming
    // the file; empty when it was read or is not there.
    QString problem;
    QHash<QString, QString> values; // "group/key" to value, as QSettings reads them

    std::optional<QString> value(const QString& key) const;
};

// Checked and read through one descriptor, opened without waiting, so a FIFO cannot hold up
// the start and nothing put at the path meanwhile is read unchecked. Warns about nothing.
UserSettings readUserSettings();

// Keeps one value through QSettings, which rewrites the file with every value it holds (but not
// its comments); the reason, naming the file, when it could not.
QString writeUserSetting(const QString& key, const QString& value);

} // namespace Vorquell
