// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Programs a test starts without root's powers: as this process's own user when it has none, else
// as nobody, so what only root passes (a lock file it may remove, a line held exclusively) is seen.
namespace Vorquell {

// The command line that runs the program so.
QStringList unprivilegedCommand(const QString& program, const QStringList& args);

// Whether that user can run a program here at all: not where the root folder is closed to it.
bool unprivilegedCanRun();

// Hands the file, or the folder with all it holds, to that user; true when it is that user's.
bool handToUnprivileged(const QString& path);

} // namespace Vorquell
