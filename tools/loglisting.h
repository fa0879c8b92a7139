// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace Vorquell {

// The longest line a log may hold; a longer one is reported and passed over, never read whole.
constexpr qint64 MaxLogLineBytes = 64 * 1024;

// Prints every write attempt of each exchange log, one line each, the logs in the order given,
// each under a "== FILE ==" heading when there are several. Reads only regular files, never
// waits on one, and reads line by line. Returns the exit status: 0 listed (perhaps none), 2 a
// file cannot be read or holds no log line (the others are still listed).
int listLogWriteAttempts(const QString& program, const QStringList& paths);

} // namespace Vorquell
