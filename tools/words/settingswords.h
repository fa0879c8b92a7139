// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/builtinsecrets.h"
#include "mastercard/settingsfault.h"

#include <QString>

namespace Vorquell {

// What kept the user settings from being taken or kept, naming the file: "FILE: reason".
QString settingsFaultText(const SettingsFault& fault);

// Says on standard error what of the settings the start key and password passed over, and that
// the built-in values stand instead.
void warnAboutStartSecrets(const BuiltinSecrets& secrets);

// The same fault where it stops a program before it sends anything: "FILE: reason; nothing sent".
QString startSecretsStopText(const SettingsFault& fault);

} // namespace Vorquell
