// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/profile.h"

#include <QString>

namespace Vorquell {

// How a person closes a file to others on a system: chmod where files have modes, icacls in a
// Command Prompt where access lists guard them.
enum class FileRemedies
{
    Modes,
    AccessLists
};

// This system's.
FileRemedies systemFileRemedies();

// The profile reader's error as the front ends say it, "FILE: [group] key: reason" and the like,
// never with a secret's digit; a secret of the wrong form ends in the window's words for it:
// "FILE: [secrets] key: not 12 hex digits (密钥错误)".
QString profileErrorText(const ProfileError& error, FileRemedies remedies = systemFileRemedies());

} // namespace Vorquell
