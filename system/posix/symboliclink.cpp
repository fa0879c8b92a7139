// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/symboliclink.h"

#include "system/posix/native.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorquell {

Result<LinkPlace, SystemError> lookAtLinkPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat place
    {
    };
    if (::lstat(name.constData(), &place) != 0)
        return errno == ENOENT ? Result<LinkPlace, SystemError>(LinkPlace::Free)
                               : failure(systemErrorOf(errno));
    if (!S_ISLNK(place.st_mode))
        return LinkPlace::NotALink;
    struct stat target
    {
    };
    const bool dangling = ::stat(name.constData(), &target) != 0 && (errno == ENOENT || errno == ENOTDIR);
    return dangling ? LinkPlace::DanglingLink : LinkPlace::LiveLink;
}

Result<void, SystemError> makeSymbolicLink(const QString& target, const QString& path)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        return failure(systemErrorOf(errno));
    return {};
}

Result<void, SystemError> removeName(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return failure(systemErrorOf(errno));
    return {};
}

QString symbolicLinkTarget(const QString& path)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
}

} // namespace Vorquell
