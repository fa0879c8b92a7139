// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/filenodes.h"

#include "system/posix/native.h"

#include <QFile>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorquell {

// Lays out FIFOs, permission bits and owners for tests through single POSIX calls; setters return
// false on failure and lookups -1, without saying why.
bool makeFifo(const QString& path, int mode)
{
    return ::mkfifo(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

FileHandle openFifoEnd(const QString& path, FifoEnd end)
{
    const int access = end == FifoEnd::Reader ? O_RDONLY : O_WRONLY;
    // Without a reader, a writer's open fails with ENXIO and the handle comes back invalid.
    return NativeFile::adopt(::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC));
}

bool setFileMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

int fileMode(const QString& path)
{
    struct stat status = {};
    // The mask drops the file type: a regular file's 0100644 gives 0644.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

bool setFileOwner(const QString& path, int user, int group)
{
    // chown leaves a number given as -1 unchanged, so an unknown group from groupId() would keep
    // the old one.
    return ::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(user),
                   static_cast<gid_t>(group)) == 0;
}

int groupId(const QString& name)
{
    const ::group* found = ::getgrnam(name.toLocal8Bit().constData());
    return found ? static_cast<int>(found->gr_gid) : -1;
}

} // namespace Vorquell
