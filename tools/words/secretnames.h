// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace Vorquell {

// Whether a name that is none of the known ones may be repeated in a message: not when it could
// be a secret put where a name goes, that is when it holds eight hex digits in a row (a password
// has eight, a card key twelve) or is longer than the longest name it could have meant.
bool unknownNameMayBeShown(const QString& name, const QStringList& knownNames);

} // namespace Vorquell
