// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/settingsstore_p.h"

#include <QSettings>

namespace Vorquell {

QString settingsStoreName(const SettingsStore& store)
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, store.organisation, store.application)
        .fileName();
}

std::optional<QHash<QString, QString>> registrySettings(const SettingsStore& store)
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, store.organisation,
                             store.application);
    QHash<QString, QString> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

Result<void, SettingsStoreFault> writeSettingsValue(const SettingsStore& store, const QString& key,
                                                    const QString& value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, store.organisation, store.application);
    return keepSettingsValue(settings, key, value);
}

} // namespace Vorquell
