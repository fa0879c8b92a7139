/*
 * Gathers what the file system, /proc and /sys tell about a serial device, without opening the
 * device itself. One call reads the node's type and rights; a scan of process descriptors yields a
 * snapshot that is then asked who holds a path; further lookups find a lock file's process and the
 * USB adapter behind the port. The holder, lock and adapter lookups first resolve links, so a
 * by-id link and its target count as one device. What cannot be read comes back empty or false,
 * not as an error.
 */
#include "link/devicenode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace Vorquell {

namespace {

// A missing, unreadable or blank file gives the same empty text, which callers take as absent.
// Trimming removes the newline that /proc and /sys values end with.
QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The slave's path of the pseudo-terminal master whose /proc fdinfo this is; empty when unknown.
QString ptySlaveOf(const QString& fdInfoPath)
{
    QFile info(fdInfoPath);
    if (!info.open(QIODevice::ReadOnly))
        return {};
    // The prefix is 10 characters long, so a line with index 3 gives /dev/pts/3.
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("tty-index:"))
            return QStringLiteral("/dev/pts/") + QString::fromLatin1(line.mid(10).trimmed());
    }
    return {};
}

// The device's own name when the path leads to one; the path itself otherwise.
QString resolved(const QString& path)
{
    // The canonical path is empty when nothing exists there, so a vanished device is still
    // compared by the path given.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

#ifdef Q_OS_UNIX
QString modeText(mode_t mode)
{
    QString text;
    if (S_ISCHR(mode))
        text += QLatin1Char('c');
    else if (S_ISBLK(mode))
        text += QLatin1Char('b');
    else if (S_ISDIR(mode))
        text += QLatin1Char('d');
    else if (S_ISLNK(mode))
        text += QLatin1Char('l');
    else
        text += QLatin1Char('-');
    const char letters[] = "rwxrwxrwx";
    // The mask moves from the owner's read bit to the others' execute bit: at bit 4 it is 020,
    // group write, and the letter is w. Set-user-ID, set-group-ID and sticky bits are not shown.
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString kindText(mode_t mode)
{
    if (S_ISCHR(mode))
        return QStringLiteral("character device");
    if (S_ISDIR(mode))
        return QStringLiteral("directory");
    if (S_ISREG(mode))
        return QStringLiteral("regular file");
    if (S_ISBLK(mode))
        return QStringLiteral("block device");
    if (S_ISFIFO(mode))
        return QStringLiteral("named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("socket");
    return QStringLiteral("other file");
}

// Serial ports, consoles and pseudo-terminals are the kernel's tty class; /dev/null is not.
bool isTerminal(const struct stat& info)
{
    if (!S_ISCHR(info.st_mode))
        return false;
    const unsigned int major = ::major(info.st_rdev);
    constexpr unsigned int FirstPtySlaveMajor = 136;
    constexpr unsigned int LastPtySlaveMajor = 143;
    // Pseudo-terminal slaves are known by their major number alone, without asking /sys.
    if (major >= FirstPtySlaveMajor && major <= LastPtySlaveMajor)
        return true;
    // Device 4:64 is looked up as /sys/dev/char/4:64/subsystem, whose link ends in /tty for a
    // terminal. A missing entry resolves to empty text and counts as no terminal.
    const QString subsystem =
        QFileInfo(QStringLiteral("/sys/dev/char/%1:%2/subsystem").arg(major).arg(::minor(info.st_rdev)))
            .canonicalFilePath();
    return subsystem.endsWith(QLatin1String("/tty"));
}
#endif

} // namespace

DeviceNode inspectDeviceNode(const QString& path)
{
    DeviceNode node;
    node.path = path;
#ifdef Q_OS_UNIX
    const QByteArray local = QFile::encodeName(path);
    struct stat info
    {
    };
    // stat follows links, so the facts describe the target while path keeps the name given. On
    // failure exists stays false and the other fields keep their defaults.
    if (::stat(local.constData(), &info) != 0)
        return node;
    node.exists = true;
    node.mode = modeText(info.st_mode);
    node.kind = kindText(info.st_mode);
    node.terminal = isTerminal(info);
    // Both bits are required: mode 0660 qualifies, 0640 does not.
    node.groupMayReadWrite = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // The result lies in storage that later lookups may overwrite, so the name is copied at once.
    // An ID without an entry is shown as its number.
    if (const group* g = ::getgrgid(info.st_gid))
        node.group = QString::fromLocal8Bit(g->gr_name);
    else
        node.group = QString::number(info.st_gid);
    if (const passwd* p = ::getpwuid(info.st_uid))
        node.owner = QString::fromLocal8Bit(p->pw_name);
    else
        node.owner = QString::number(info.st_uid);
    node.accessible = ::access(local.constData(), R_OK | W_OK) == 0;
    // errno is meaningful only right after access has failed, so it is read here, before another
    // call can change it.
    node.accessDenied = !node.accessible && errno == EACCES;
#else
    node.exists = QFileInfo::exists(path);
    node.accessible = node.exists;
    node.terminal = node.exists;
#endif
    return node;
}

QString processName(qint64 pid, const QString& procRoot)
{
    return readTrimmed(QStringLiteral("%1/%2/comm").arg(procRoot).arg(pid));
}

OpenDeviceTable OpenDeviceTable::scan(const QString& procRoot)
{
    OpenDeviceTable table;
    const QStringList pids = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : pids) {
        // /proc also holds folders such as sys and net; only wholly numeric names are processes.
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QDir fds(QStringLiteral("%1/%2/fd").arg(procRoot, entry));
        // Only a descriptor folder that exists but cannot be read makes the table incomplete. A
        // process that ended since the listing has no folder and leaves the flag alone.
        if (const QFileInfo fdDir(fds.path()); fdDir.exists() && !fdDir.isReadable()) {
            table.m_complete = false;
            continue;
        }
        QString name;
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            // Sockets, pipes and ordinary files lead outside /dev and drop out here.
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (!target.startsWith(QLatin1String("/dev/")))
                continue;
            // The name is read at the process's first /dev descriptor and reused for the rest,
            // which spares a read for processes without one.
            if (name.isEmpty())
                name = processName(pid, procRoot);
            const ProcessInfo process{pid, name};
            // Masters share the ptmx name, so only fdinfo tells which slave belongs to one. A
            // master whose slave is unknown is left out.
            if (target == QLatin1String("/dev/ptmx") || target == QLatin1String("/dev/pts/ptmx")) {
                const QString slave = ptySlaveOf(QStringLiteral("%1/%2/fdinfo/%3").arg(procRoot, entry, fd));
                if (!slave.isEmpty())
                    table.m_ptyMasters.append({slave, process});
                continue;
            }
            const QPair<QString, ProcessInfo> open(target, process);
            // Processes compare by pid alone, so one that has the same device on descriptors 0, 1
            // and 2 is entered once.
            if (!table.m_openDevices.contains(open))
                table.m_openDevices.append(open);
        }
    }
    return table;
}

QList<ProcessInfo> OpenDeviceTable::holders(const QString& devicePath) const
{
    const QString device = resolved(devicePath);
    QList<ProcessInfo> result;
    for (const auto& open : m_openDevices) {
        // The match needs both slave path and pid: a terminal program that holds the master and
        // also has /dev/pts/3 open is left out, while the shell on /dev/pts/3 is listed.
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

std::optional<PortLock> portLock(const QString& devicePath, const QStringList& lockDirs,
                                 const QString& procRoot)
{
    // QSerialPort names the lock after the path below /dev, slashes made underscores.
    QString name = resolved(devicePath);
    // /dev/ttyUSB0 becomes LCK..ttyUSB0 and /dev/pts/3 becomes LCK..pts_3.
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& dir : lockDirs) {
        QFile lock(dir + QStringLiteral("/LCK..") + name);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool isPid = false;
        // The pid may be padded with blanks, hence the trimming. A lock that is empty or holds no
        // positive number is passed over and the search goes on in the next folder.
        const qint64 pid = QString::fromLatin1(lock.readLine()).trimmed().toLongLong(&isPid);
        // Whether the process still runs is not checked; for one that has ended the name is
        // normally empty.
        if (isPid && pid > 0)
            return PortLock{lock.fileName(), ProcessInfo{pid, processName(pid, procRoot)}};
    }
    return std::nullopt;
}

AdapterFacts adapterFacts(const QString& devicePath, const QString& sysRoot, const QString& byIdDir)
{
    AdapterFacts facts;
    const QString device = resolved(devicePath);
    const QDir byId(byIdDir);
    for (const QFileInfo& link : byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // The first link that leads to the device wins; entries come sorted by name.
        if (link.canonicalFilePath() == device) {
            facts.byId = link.filePath();
            break;
        }
    }

    const QString ttyDir = QStringLiteral("%1/class/tty/%2").arg(sysRoot, QFileInfo(device).fileName());
    // A port without a device link in /sys, such as a pseudo-terminal, returns here with at most
    // byId filled.
    const QString deviceDir = QFileInfo(ttyDir + QStringLiteral("/device")).canonicalFilePath();
    if (deviceDir.isEmpty())
        return facts;
    // The driver entry is a link, and the last part of its target is the driver's name.
    facts.driver = QFileInfo(QFileInfo(deviceDir + QStringLiteral("/driver")).canonicalFilePath()).fileName();

    // The USB device is the nearest ancestor that carries vendor and product numbers.
    const QString top = QFileInfo(sysRoot).canonicalFilePath();
    // Both paths are canonical, so the prefix test holds while climbing, and the walk stops at the
    // /sys root. The continue below still runs cdUp. If no ancestor has a vendor number, usbId and
    // product stay empty but driver is kept.
    for (QDir dir(deviceDir); dir.absolutePath().startsWith(top) && dir.absolutePath() != top; dir.cdUp()) {
        const QString vendor = readTrimmed(dir.filePath(QStringLiteral("idVendor")));
        if (vendor.isEmpty())
            continue;
        facts.usbId = vendor + QLatin1Char(':') + readTrimmed(dir.filePath(QStringLiteral("idProduct")));
        facts.product = readTrimmed(dir.filePath(QStringLiteral("product")));
        break;
    }
    return facts;
}

} // namespace Vorquell
