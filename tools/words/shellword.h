// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace Vorquell {

// A path as one word of the shell, for the command in a hint: quoted only where the shell would
// split or expand it.
QString shellWord(const QString& path);

} // namespace Vorquell
