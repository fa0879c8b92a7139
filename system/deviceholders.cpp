// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/deviceholders.h"

#include "system/devicenode.h"
#include "system/fileaccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vorquell {

namespace {

// A process name, an fdinfo record or a lock file's pid is a few lines at most.
constexpr qint64 SmallFileLimit = 4096;

QByteArray readSmall(const QString& path)
{
    const Result<QByteArray, FileError> read = readRegularFile(path, SmallFileLimit);
    return read.ok() ? read.value() : QByteArray();
}

// The slave's path of the pseudo-terminal master whose /proc fdinfo this is; empty when unknown.
QString ptySlaveOf(const QString& fdInfoPath)
{
    for (const QByteArray& line : readSmall(fdInfoPath).split('\n')) {
        if (line.startsWith("tty-index:"))
            return QStringLiteral("/dev/pts/") + QString::fromLatin1(line.mid(10).trimmed());
    }
    return {};
}

} // namespace

QString processName(qint64 pid, const QString& procRoot)
{
    const QString comm =
        QString::fromUtf8(readSmall(QStringLiteral("%1/%2/comm").arg(procRoot).arg(pid))).trimmed();
    // The kernel cuts comm to 15 characters ("vorquell-write-"); the command line keeps the name
    // the program was started by. A program may rewrite its command line, so it counts only
    // where it goes on from what comm kept.
    const QByteArray commandLine = readSmall(QStringLiteral("%1/%2/cmdline").arg(procRoot).arg(pid));
    const QString program =
        QFileInfo(QString::fromUtf8(commandLine.left(commandLine.indexOf('\0')))).fileName();
    return !comm.isEmpty() && program.startsWith(comm) ? program : comm;
}

OpenDeviceTable OpenDeviceTable::scan(const QString& procRoot)
{
    OpenDeviceTable table;
    const QStringList pids = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : pids) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QDir fds(QStringLiteral("%1/%2/fd").arg(procRoot, entry));
        if (const QFileInfo fdDir(fds.path()); fdDir.exists() && !fdDir.isReadable()) {
            table.m_complete = false;
            continue;
        }
        QString name;
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (!target.startsWith(QLatin1String("/dev/")))
                continue;
            if (name.isEmpty())
                name = processName(pid, procRoot);
            const ProcessInfo process{pid, name};
            if (target == QLatin1String("/dev/ptmx") || target == QLatin1String("/dev/pts/ptmx")) {
                const QString slave = ptySlaveOf(QStringLiteral("%1/%2/fdinfo/%3").arg(procRoot, entry, fd));
                if (!slave.isEmpty())
                    table.m_ptyMasters.append({slave, process});
                continue;
            }
            const QPair<QString, ProcessInfo> open(target, process);
            if (!table.m_openDevices.contains(open))
                table.m_openDevices.append(open);
        }
    }
    return table;
}

QList<ProcessInfo> OpenDeviceTable::holders(const QString& devicePath) const
{
    const QString device = resolvedDevicePath(devicePath);
    QList<ProcessInfo> result;
    for (const auto& open : m_openDevices) {
        if (open.first == device && !m_ptyMasters.contains(open))
            result.append(open.second);
    }
    return result;
}

QStringList defaultLockDirs()
{
    return {
        QStringLiteral("/var/lock"),         QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),   QStringLiteral("/tmp"),       QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
}

namespace {

// QSerialPort names the lock after the path below /dev, slashes made underscores.
QString lockFileName(const QString& devicePath)
{
    QString name = resolvedDevicePath(devicePath);
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/LCK..") + name;
}

} // namespace

std::optional<PortLock> portLock(const QString& devicePath, const QStringList& lockDirs,
                                 const QString& procRoot)
{
    const QString name = lockFileName(devicePath);
    for (const QString& dir : lockDirs) {
        // Anyone may put a file in /tmp: only a regular one is read, and not through a link.
        const QString file = dir + name;
        const Result<QByteArray, FileError> lock = readRegularFile(file, SmallFileLimit);
        if (!lock.ok())
            continue;
        bool isPid = false;
        const qint64 pid = QString::fromLatin1(lock.value().split('\n').first()).trimmed().toLongLong(&isPid);
        if (isPid && pid > 0)
            return PortLock{file, ProcessInfo{pid, processName(pid, procRoot)}};
    }
    return std::nullopt;
}

bool removeAbandonedPortLock(const QString& devicePath, const QStringList& lockDirs, qint64 age)
{
    const QString name = lockFileName(devicePath);
    bool removed = false;
    for (const QString& dir : lockDirs) {
        const QString file = dir + name;
        const Result<OpenedFile, FileError> lock = openRegularFile(file, {FileAccess::Read, false, -1});
        if (!lock.ok() || lock->status.size != 0)
            continue;
        if (QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime()) < age)
            continue;
        const Result<std::optional<FileLock>, FileError> held = tryLockFile(lock->descriptor.get());
        if (!held.ok() || !held->has_value())
            continue;
        // Whoever else removes a stale lock locks it first: once it is ours, the name leads to it
        // unless it was removed before, perhaps with a live lock made there since.
        const Result<FileStatus, FileError> now = fileStatus(lock->descriptor.get());
        if (now.ok() && now->names > 0 && now->size == 0)
            removed |= removeFile(file).ok();
    }
    return removed;
}

} // namespace Vorquell
