// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/result.h"

#include <QHash>
#include <QString>
#include <optional>

namespace Vorquell {

// Where this system keeps a program's settings for its user. Windows keeps them in the registry,
// under HKEY_CURRENT_USER\Software\ORGANISATION\APPLICATION; the other systems in the INI file
// the program names, which the program reads itself: QSettings would wait on a FIFO there.
struct SettingsStore
{
    QString organisation;
    QString application;
    QString file;
};

// The store as a person is told of it: the file, or the registry key.
QString settingsStoreName(const SettingsStore& store);

// Every value the registry holds, "group/key" to text; none where the store is the file.
std::optional<QHash<QString, QString>> registrySettings(const SettingsStore& store);

enum class SettingsStoreFault
{
    NotRegular, // something other than a file stands where the file goes
    Unwritable,
};

// Keeps one value through QSettings, which rewrites the file with every value it holds but not
// its comments. Only a regular file is written: QSettings would wait on a FIFO, and it replaces
// whatever stands at the path.
Result<void, SettingsStoreFault> writeSettingsValue(const SettingsStore& store, const QString& key,
                                                    const QString& value);

} // namespace Vorquell
