#pragma once

#include <QString>

namespace Vorquell {

// Prints every write attempt of the exchange log FILE, one line each; returns the exit status:
// 0 listed (perhaps none), 2 the file cannot be read or holds no log line.
int listLogWriteAttempts(const QString& program, const QString& path);

} // namespace Vorquell
