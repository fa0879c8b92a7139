// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/usersettings.h"

#include "link/userfolders.h"
#include "mastercard/profileini.h"
#include "system/fileaccess.h"
#include "system/settingsstore.h"

namespace Vorquell {

namespace {

// Reads and writes the user settings through one store description, so both directions agree on
// the place. A read takes the registry's values where the store yields them; otherwise it opens
// the settings file, refuses what is not a readable regular file within the limit, and parses the
// text into a hash keyed by "group/key". Nothing is cached here, so a lookup of a single setting
// reads the whole store again, and a write leaves a UserSettings read earlier as it was.
SettingsStore userSettingsStore()
{
    return {QStringLiteral("Vorquell"), QStringLiteral("MasterCardWriter"),
            UserFolders::current().settingsFile()};
}

} // namespace

std::optional<QString> UserSettings::value(const QString& key) const
{
    const auto found = values.constFind(key);
    return found == values.constEnd() ? std::nullopt : std::optional(*found);
}

Result<UserSettings, SettingsFault> readUserSettings()
{
    const SettingsStore store = userSettingsStore();
    UserSettings settings;
    settings.fileName = settingsStoreName(store);
    if (std::optional<QHash<QString, QString>> registry = registrySettings(store)) {
        settings.values = std::move(*registry);
        return settings;
    }

    const auto refuse = [&settings](SettingsFaultKind kind, SystemError error = {}) {
        return failure(SettingsFault{kind, settings.fileName, error, {}, 0});
    };
    const Result<OpenedFile, FileError> file =
        openRegularFile(settings.fileName, {FileAccess::Read, true, MaxSettingsFileBytes});
    if (!file.ok()) {
        const FileError& error = file.fault();
        switch (error.fault) {
        case FileFault::Directory:
        case FileFault::NotRegular:
        case FileFault::KernelFile:
            return refuse(SettingsFaultKind::NotRegular);
        case FileFault::TooLarge:
            return refuse(SettingsFaultKind::TooLarge);
        case FileFault::Missing:
            if (inspectPath(settings.fileName).kind == PathKind::SymbolicLink)
                return refuse(SettingsFaultKind::Dangling);
            return settings;
        case FileFault::SymbolicLink:
        case FileFault::Exists:
        case FileFault::System:
            return refuse(SettingsFaultKind::Unreadable, error.error);
        }
    }
    const Result<QByteArray, FileError> read = readAtMost(file->handle, MaxSettingsFileBytes + 1);
    if (!read.ok())
        return refuse(SettingsFaultKind::Unreadable, read.fault().error);
    if (read->size() > MaxSettingsFileBytes)
        return refuse(SettingsFaultKind::TooLarge);
    // QSettings reads only a file it opens itself; this text comes from the handle that was checked.
    for (const IniEntry& entry : parseIni(*read, IniReading::AsQSettings).entries) {
        const QString key = entry.group.isEmpty() ? entry.key : entry.group + QLatin1Char('/') + entry.key;
        settings.values.insert(key, entry.value);
        settings.lines.insert(key, entry.line);
    }
    return settings;
}

QString userSettingsLocation()
{
    return settingsStoreName(userSettingsStore());
}

std::optional<QString> userSetting(const QString& key)
{
    const Result<UserSettings, SettingsFault> settings = readUserSettings();
    return settings.ok() ? settings->value(key) : std::nullopt;
}

Result<void, SettingsFault> writeUserSetting(const QString& key, const QString& value)
{
    const SettingsStore store = userSettingsStore();
    const Result<void, SettingsStoreFault> written = writeSettingsValue(store, key, value);
    if (written.ok())
        return {};
    const SettingsFaultKind kind = written.fault() == SettingsStoreFault::NotRegular
                                       ? SettingsFaultKind::NotRegular
                                       : SettingsFaultKind::Unwritable;
    return failure(SettingsFault{kind, settingsStoreName(store), {}, {}, 0});
}

} // namespace Vorquell
