// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>

// File-system nodes a test lays out: FIFOs, their ends, and permission bits.
namespace Vorquell {

// Makes a FIFO at path with the permission bits given (before the umask).
bool makeFifo(const QString& path, int mode = 0644);

enum class FifoEnd
{
    Reader,
    Writer
};

// Opens one end of a FIFO without waiting for the other: a writer's open fails while no reader
// is there. The descriptor stays non-blocking.
FileHandle openFifoEnd(const QString& path, FifoEnd end);

// Sets the permission bits (07777) of path.
bool setFileMode(const QString& path, int mode);

// The permission bits of path, following links; -1 when it is not there.
int fileMode(const QString& path);

// Gives path to the user and group of these numbers (root alone may).
bool setFileOwner(const QString& path, int user, int group);

// The number of the group of this name; -1 when there is none.
int groupId(const QString& name);

} // namespace Vorquell
