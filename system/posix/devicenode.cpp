// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/devicenode.h"

#include "system/fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vorquell {

namespace {

// A /sys attribute holds a line; anything longer is not the attribute.
constexpr qint64 AttributeLimit = 4096;

// An attribute that cannot be read and an empty one look alike to the callers: both give an empty
// string.
QString readAttribute(const QString& path)
{
    const Result<QByteArray, FileError> read = readRegularFile(path, AttributeLimit);
    return read.ok() ? QString::fromUtf8(read.value()).trimmed() : QString();
}

} // namespace

QString resolvedDevicePath(const QString& path)
{
    // A missing node or a dangling link has no canonical path, so the path as given stands in for
    // it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

AdapterFacts adapterFacts(const QString& devicePath, const QString& sysRoot, const QString& byIdDir)
{
    AdapterFacts facts;
    const QString device = resolvedDevicePath(devicePath);
    const QDir byId(byIdDir);
    for (const QFileInfo& link : byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Both sides are fully resolved, so a relative link such as ../../ttyUSB0 still matches
        // /dev/ttyUSB0. The first match ends the search.
        if (link.canonicalFilePath() == device) {
            facts.byId = link.filePath();
            break;
        }
    }

    const QString ttyDir = QStringLiteral("%1/class/tty/%2").arg(sysRoot, QFileInfo(device).fileName());
    // The link is resolved because the walk below climbs by parent folders: from the unresolved
    // path it would go up through class/tty and never reach the USB device.
    const QString deviceDir = QFileInfo(ttyDir + QStringLiteral("/device")).canonicalFilePath();
    // A terminal with no hardware behind it ends here, keeping whatever by-id link was found.
    if (deviceDir.isEmpty())
        return facts;
    facts.driver = QFileInfo(QFileInfo(deviceDir + QStringLiteral("/driver")).canonicalFilePath()).fileName();

    // The USB device is the nearest ancestor that carries vendor and product numbers.
    const QString top = QFileInfo(sysRoot).canonicalFilePath();
    // The root is resolved like deviceDir, or the prefix test would fail when sysRoot is itself
    // reached through a link. Going upwards from the tty matters, as the hubs further up carry
    // vendor numbers too.
    for (QDir dir(deviceDir); dir.absolutePath().startsWith(top) && dir.absolutePath() != top; dir.cdUp()) {
        const QString vendor = readAttribute(dir.filePath(QStringLiteral("idVendor")));
        if (vendor.isEmpty())
            continue;
        facts.usbId = vendor + QLatin1Char(':') + readAttribute(dir.filePath(QStringLiteral("idProduct")));
        facts.product = readAttribute(dir.filePath(QStringLiteral("product")));
        break;
    }
    return facts;
}

// The attribute lists names on one line: "tty0 ttyS0" gives two entries, and a missing or empty
// attribute gives an empty list.
QStringList activeConsoles(const QString& sysRoot)
{
    return readAttribute(sysRoot + QStringLiteral("/class/tty/console/active"))
        .simplified()
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace Vorquell

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Vorquell {

namespace {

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
    // The mask starts at the owner's read bit, 0400, and ends at 0001 for others' execute: mode
    // 0660 gives "rw-rw----".
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

NodeKind kindOf(mode_t mode)
{
    if (S_ISCHR(mode))
        return NodeKind::CharacterDevice;
    if (S_ISDIR(mode))
        return NodeKind::Directory;
    if (S_ISREG(mode))
        return NodeKind::RegularFile;
    if (S_ISBLK(mode))
        return NodeKind::BlockDevice;
    if (S_ISFIFO(mode))
        return NodeKind::NamedPipe;
    if (S_ISSOCK(mode))
        return NodeKind::Socket;
    // None is not returned from here: it stays the kind of a path for which stat failed.
    return NodeKind::Other;
}

// Serial ports, consoles and pseudo-terminals are the kernel's tty class; /dev/null is not.
bool isTerminal(const struct stat& info)
{
    if (!S_ISCHR(info.st_mode))
        return false;
    const unsigned int major = ::major(info.st_rdev);
    constexpr unsigned int FirstPtySlaveMajor = 136;
    constexpr unsigned int LastPtySlaveMajor = 143;
    // Pseudo-terminal slaves are settled by their number alone, without asking /sys.
    if (major >= FirstPtySlaveMajor && major <= LastPtySlaveMajor)
        return true;
    // The link is looked up by device number, so the node's name plays no part. For a serial port
    // it resolves to /sys/class/tty; if nothing resolves, the empty path counts as no terminal.
    const QString subsystem =
        QFileInfo(QStringLiteral("/sys/dev/char/%1:%2/subsystem").arg(major).arg(::minor(info.st_rdev)))
            .canonicalFilePath();
    return subsystem.endsWith(QLatin1String("/tty"));
}

// The kernel's fixed numbers: 5:0 /dev/tty, 5:1 /dev/console, 4:0-63 the virtual terminals;
// 4:64 and up are the serial ports ttyS.
bool isConsole(const struct stat& info)
{
    if (!S_ISCHR(info.st_mode))
        return false;
    const unsigned int major = ::major(info.st_rdev);
    const unsigned int minor = ::minor(info.st_rdev);
    constexpr unsigned int FirstSerialMinor = 64;
    // So 4:63 is a console and 4:64 is not; 5:1 is one and 5:2, the pseudo-terminal multiplexer,
    // is not.
    return (major == 5 && minor <= 1) || (major == 4 && minor < FirstSerialMinor);
}

} // namespace

DeviceNode inspectDeviceNode(const QString& path)
{
    DeviceNode node;
    node.path = path;
    const QByteArray local = QFile::encodeName(path);
    struct stat info
    {
    };
    // stat follows links, so a by-id link is described by the device behind it, while node.path
    // keeps the name as given.
    if (::stat(local.constData(), &info) != 0)
        return node;
    node.exists = true;
    node.mode = modeText(info.st_mode);
    node.kind = kindOf(info.st_mode);
    node.terminal = isTerminal(info);
    node.console = isConsole(info);
    // Both bits must be set: 0660 qualifies, 0640 does not.
    node.groupMayReadWrite = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // The entry lies in storage that a later lookup may overwrite, so the name is copied at once.
    // An id without an entry is shown as its number.
    if (const group* g = ::getgrgid(info.st_gid))
        node.group = QString::fromLocal8Bit(g->gr_name);
    else
        node.group = QString::number(info.st_gid);
    if (const passwd* p = ::getpwuid(info.st_uid))
        node.owner = QString::fromLocal8Bit(p->pw_name);
    else
        node.owner = QString::number(info.st_uid);
    // access(2) judges by the real user and group ids, not the effective ones, and opens nothing.
    node.accessible = ::access(local.constData(), R_OK | W_OK) == 0;
    // errno means something only after a failed access, hence the test of accessible first; no
    // other call may come between the two lines. Other failures, such as a read-only file system,
    // do not count as denied.
    node.accessDenied = !node.accessible && errno == EACCES;
    return node;
}

} // namespace Vorquell
