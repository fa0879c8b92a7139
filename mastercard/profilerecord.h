// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/profile.h"

#include <QByteArray>

namespace Vorquell {

// The profile that makes the 21-byte record again, without a name and without its secrets
// (they may be masked, and a profile that anyone may read never holds them). The fault says
// why no profile can make the record: a value the window never writes, or a block outside its
// sector (the window's block list can lag behind a change of card type).
Result<Profile, RecordDecodeFault> profileFromRecord(const QByteArray& record);

} // namespace Vorquell
