// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/form_com.h"

namespace Vorquell {

// The folder the profile choosers start in, kept for later starts.
inline const QString ProfileFolderSetting = QStringLiteral("ui/profileFolder");

// The file dialogs behind the window's profile commands.
QString chooseProfileToLoad(QWidget* parent);
// Asks in the dialog itself whether the card key and password go into the file.
ProfileSaveChoice chooseProfileToSave(QWidget* parent);

} // namespace Vorquell
