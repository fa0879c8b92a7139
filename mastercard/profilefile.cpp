#include "profilefile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorquell {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The path as a shell reads it back, for the command in a hint.
QString shellWord(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_./+-]+\\z"));
    if (plain.match(path).hasMatch())
        return path;
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

} // namespace

SmallFile ReadSmallFile(const QString& path, qint64 maxSize)
{
    SmallFile file;
    auto fail = [&](const QString& reason) {
        file.error = path + QStringLiteral(": ") + reason;
        return file;
    };
    // Non-blocking, so a FIFO without a writer cannot hold the open; checked before any read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(systemError(errno));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return fail(systemError(errno));
    if (!S_ISREG(status.st_mode))
        return fail(QStringLiteral("not a regular file"));
    if (status.st_size > maxSize)
        return fail(QStringLiteral("larger than %1 KB, too large for a profile").arg(maxSize / 1024));
    file.mode = status.st_mode & 07777;
    file.owner = status.st_uid;

    // The size may change under us: read no more than the limit allows, and judge what came.
    QByteArray bytes(maxSize + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(systemError(errno));
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxSize)
        return fail(QStringLiteral("larger than %1 KB, too large for a profile").arg(maxSize / 1024));
    bytes.truncate(total);
    file.bytes = bytes;
    return file;
}

QString SecretsFileProblem(const QString& path, const SmallFile& file)
{
    if (file.owner != ::geteuid()) {
        return QStringLiteral("%1: holds [secrets] but belongs to user %2, not to you; use a copy of "
                              "your own: cp %3 COPY && chmod 600 COPY")
            .arg(path)
            .arg(file.owner)
            .arg(shellWord(path));
    }
    if ((file.mode & 077) != 0) {
        return QStringLiteral("%1: holds [secrets] but its mode %2 lets others read or change it; make "
                              "it owner-only: chmod 600 %3")
            .arg(path, QStringLiteral("0") + QString::number(file.mode, 8), shellWord(path));
    }
    return {};
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path + QStringLiteral(": ") + file.errorString();
    // Narrowed before the first byte, so the secrets are never readable by others on disk.
    if (ownerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        return path + QStringLiteral(": ") + systemError(errno);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return path + QStringLiteral(": ") + file.errorString();
    return {};
}

} // namespace Vorquell
