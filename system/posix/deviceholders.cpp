// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/deviceholders.h"

#include "system/devicenode.h"
#include "system/fileaccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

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

bool systemNamesPortHolders()
{
    return true;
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

// A process that has ended but is not yet reaped holds nothing.
bool processRuns(qint64 pid, const QString& procRoot)
{
    if (!QFileInfo(QStringLiteral("%1/%2").arg(procRoot).arg(pid)).isDir())
        return false;
    const QByteArray stat = readSmall(QStringLiteral("%1/%2/stat").arg(procRoot).arg(pid));
    const qsizetype afterName = stat.lastIndexOf(')');
    return afterName < 0 || stat.mid(afterName + 1).trimmed().left(1) != "Z";
}

// Whether the process has the device open; none when this user may not look.
std::optional<bool> processHolds(qint64 pid, const QString& device, const QString& procRoot)
{
    const QDir fds(QStringLiteral("%1/%2/fd").arg(procRoot).arg(pid));
    if (!QFileInfo(fds.path()).isReadable())
        return std::nullopt;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == device)
            return true;
    }
    return false;
}

// Whether the process is the program the lock names: by its executable where this user may see
// it, else by the kernel's name for it, cut to 15 characters.
bool processIsProgram(qint64 pid, const QString& program, const QString& procRoot)
{
    if (program.isEmpty())
        return true;
    QString executable =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("%1/%2/exe").arg(procRoot).arg(pid))).fileName();
    executable.remove(QLatin1String(" (deleted)"));
    if (!executable.isEmpty())
        return executable == QFileInfo(program).fileName();
    const QString comm =
        QString::fromUtf8(readSmall(QStringLiteral("%1/%2/comm").arg(procRoot).arg(pid))).trimmed();
    return comm.isEmpty() || QFileInfo(program).fileName().left(15) == comm;
}

// A lock file's judgement from its contents: QLockFile writes the number, the program and the
// host on lines of their own; other programs write the number alone.
std::optional<PortLock> judgeLock(const QString& file, const QByteArray& contents, const QString& device,
                                  const QString& procRoot, qint64 grace)
{
    const QList<QByteArray> lines = contents.split('\n');
    bool isPid = false;
    const qint64 pid = QString::fromLatin1(lines.first()).trimmed().toLongLong(&isPid);
    if (!isPid || pid <= 0)
        return std::nullopt;
    PortLock lock;
    lock.file = file;
    lock.process = ProcessInfo{pid, processName(pid, procRoot)};
    lock.program = QString::fromUtf8(lines.value(1)).trimmed();
    lock.removable = inspectPath(file).removable;
    const QString host = QString::fromUtf8(lines.value(2)).trimmed();
    // Another machine's process cannot be looked at from here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return lock;
    if (!processRuns(pid, procRoot)) {
        lock.holder = LockHolder::Gone;
        lock.process.name.clear();
        return lock;
    }
    const std::optional<bool> holds = processHolds(pid, resolvedDevicePath(device), procRoot);
    if (holds == true)
        return lock;
    // A live maker locks the file and then opens the device: a young lock may be on its way.
    const bool young = QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime()) < grace;
    if (!processIsProgram(pid, lock.program, procRoot) || (holds == false && !young))
        lock.holder = LockHolder::Replaced;
    return lock;
}

// Removes a lock file that nobody holds locked and that is still what it was judged to be.
bool removeUnheldLock(const QString& file, const FileHandle& descriptor, const QByteArray& judged)
{
    const Result<std::optional<FileLock>, FileError> held = tryLockFile(descriptor);
    if (!held.ok() || !held->has_value())
        return false;
    // Whoever else removes it locks it first: once it is ours, the name leads to it unless it was
    // removed before, perhaps with a live lock made there since.
    const Result<FileStatus, FileError> now = fileStatus(descriptor);
    const Result<QByteArray, FileError> contents = readAt(descriptor, 0, SmallFileLimit);
    if (!now.ok() || now->names == 0 || !contents.ok() || contents.value() != judged)
        return false;
    return removeFile(file).ok();
}

} // namespace

std::optional<PortLock> portLock(const QString& devicePath, const QStringList& lockDirs,
                                 const QString& procRoot, qint64 grace)
{
    const QString name = lockFileName(devicePath);
    for (const QString& dir : lockDirs) {
        // Anyone may put a file in /tmp: only a regular one is read, and not through a link.
        const QString file = dir + name;
        const Result<QByteArray, FileError> contents = readRegularFile(file, SmallFileLimit);
        if (!contents.ok())
            continue;
        if (std::optional<PortLock> lock = judgeLock(file, contents.value(), devicePath, procRoot, grace))
            return lock;
    }
    return std::nullopt;
}

std::optional<PortLock> removeStalePortLocks(const QString& devicePath, const QStringList& lockDirs,
                                             const QString& procRoot, qint64 abandonedAge)
{
    const QString name = lockFileName(devicePath);
    std::optional<PortLock> staying;
    for (const QString& dir : lockDirs) {
        const QString file = dir + name;
        const Result<OpenedFile, FileError> opened =
            openRegularFile(file, {FileAccess::Read, false, SmallFileLimit});
        if (!opened.ok())
            continue;
        const FileHandle& descriptor = opened->handle;
        if (opened->status.size == 0) {
            if (QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime()) >= abandonedAge)
                removeUnheldLock(file, descriptor, {});
            continue;
        }
        const Result<QByteArray, FileError> contents = readAt(descriptor, 0, SmallFileLimit);
        if (!contents.ok())
            continue;
        const std::optional<PortLock> lock = judgeLock(file, contents.value(), devicePath, procRoot, 5000);
        if (!lock || !lock->stale())
            continue;
        if (lock->removable)
            removeUnheldLock(file, descriptor, contents.value());
        else if (!staying)
            staying = lock;
    }
    return staying;
}

} // namespace Vorquell
