// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/settingsstore.h"

#include <QSettings>

namespace Vorquell {

// Writes one value where `settings` keeps them, and tells whether it was kept: each system's
// store opens its own QSettings and writes through here.
Result<void, SettingsStoreFault> keepSettingsValue(QSettings& settings, const QString& key,
                                                   const QString& value);

} // namespace Vorquell
