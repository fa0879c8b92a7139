// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Vorquell {

// Writes the file anew (making its folder), with this mode when given; returns the path. A file
// that cannot be written ends the test program: every later check would be about nothing.
QString writeFile(const QString& path, const QByteArray& bytes, std::optional<int> mode = std::nullopt);

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace Vorquell
