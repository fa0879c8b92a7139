// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/systemerror.h"

#include <QString>

namespace Vorquell {

// The most the user settings file may hold; a larger one is left unread.
constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

enum class SettingsFaultKind
{
    NotRegular, // a FIFO, a folder or a device where the file goes: left unread, or not written
    TooLarge,   // larger than MaxSettingsFileBytes: left unread
    Unreadable, // the system would not open or read it
    Unwritable, // a value could not be kept
    BadValue,   // a value of the wrong form: its built-in value stands in for it
    UnknownKey, // a group or key the program has none of, most likely a misspelt one
    Dangling,   // a symbolic link to nothing where the file goes
};

// What kept the user settings from being taken or kept as they are, with its facts. The front
// ends word it.
struct SettingsFault
{
    SettingsFaultKind kind = SettingsFaultKind::Unreadable;
    QString file;      // the settings file (on Windows the registry key)
    SystemError error; // Unreadable: the system's
    QString key;       // BadValue, UnknownKey: "group/key"
    int digits = 0;    // BadValue: the hex digits the value must have
    int line = 0;      // UnknownKey: its line in the file; 0 in the registry
};

} // namespace Vorquell
