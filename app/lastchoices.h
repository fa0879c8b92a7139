// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/userfolders.h"
#include "mastercard/profile.h"

#include <QString>
#include <optional>

namespace Vorquell {

// Whether the window takes up the last run's choices at start; off unless the operator turned it on.
inline const QString RestoreChoicesSetting = QStringLiteral("ui/restoreChoices");
// The port list's entry of the last run, kept beside its choices.
inline const QString LastPortSetting = QStringLiteral("ui/lastPort");

bool restoresChoices();
// Keeps the operator's answer for later starts; the reason, naming the settings file, when it could not.
QString storeRestoresChoices(bool on);

// The choices of the last run: a profile without secrets in the user's folder, and the port.
struct LastChoices
{
    Profile profile; // no name, no secrets, never the lock tick
    int port = 0;    // index in the port list
};

// None without a user folder or a readable file of them; a file that cannot be read is told on
// standard error and the window starts with its own values.
std::optional<LastChoices> readLastChoices(const UserFolders& folders);
// Nothing is kept without a user folder; a failure is told on standard error, as the run ends.
void keepLastChoices(const UserFolders& folders, const LastChoices& choices);

} // namespace Vorquell
