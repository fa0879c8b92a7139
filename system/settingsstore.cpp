// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/settingsstore_p.h"

namespace Vorquell {

// Writes one value through to storage before returning: setValue() alone may only cache it, and
// status() shows a failed write only after sync().
Result<void, SettingsStoreFault> keepSettingsValue(QSettings& settings, const QString& key,
                                                   const QString& value)
{
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return failure(SettingsStoreFault::Unwritable);
    return {};
}

} // namespace Vorquell
