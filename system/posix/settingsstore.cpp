// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/settingsstore_p.h"

#include <QFileInfo>
#include <QSettings>

namespace Vorquell {

QString settingsStoreName(const SettingsStore& store)
{
    return store.file;
}

std::optional<QHash<QString, QString>> registrySettings(const SettingsStore&)
{
    return std::nullopt;
}

Result<void, SettingsStoreFault> writeSettingsValue(const SettingsStore& store, const QString& key,
                                                    const QString& value)
{
    // No file when the user has no folder for one.
    if (store.file.isEmpty())
        return failure(SettingsStoreFault::Unwritable);
    const QFileInfo info(store.file);
    if (info.exists() && !info.isFile())
        return failure(SettingsStoreFault::NotRegular);
    QSettings settings(store.file, QSettings::IniFormat);
    return keepSettingsValue(settings, key, value);
}

} // namespace Vorquell
