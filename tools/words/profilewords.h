// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/profile.h"

#include <QString>

namespace Vorquell {

// The profile reader's error as the front ends say it, "FILE: [group] key: reason" and the like,
// never with a secret's digit; a secret of the wrong form ends in the window's words for it:
// "FILE: [secrets] key: not 12 hex digits (密钥错误)".
QString profileErrorText(const ProfileError& error);

} // namespace Vorquell
