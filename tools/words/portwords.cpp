// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/portwords.h"

#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"
#include "system/serialportnames.h"
#include "tools/words/linkwords.h"
#include "tools/words/shellword.h"

#include <QCoreApplication>
#include <optional>

namespace Vorquell {

// The reasons are the window's words: in its language where the window shows them, and as they
// stand in the tools, which load no translation.

namespace {

// Turns the findings of a failed or shared port opening into sentences that name the cause and a
// remedy. A public call goes first to the Device Manager wording where the system numbers its own
// ports, and falls back to the wording shared by both kinds of system when that has nothing
// special to say. The helpers supply the pieces: labels, process lists, node kinds and shell
// commands. Commands are text for a person to run; nothing here executes them. Which fields of a
// diagnosis must be filled depends on its fault and fix, so those have to agree before the text is
// asked for.
QString portLabel(int n, const QString& path)
{
    // Where the system names port n itself, its name says it all.
    if (n > 0 && path == systemSerialPortName(n))
        return path;
    return n > 0 ? QCoreApplication::translate("Vorquell::PortDiagnosis", "COM%1（%2）").arg(n).arg(path)
                 : path;
}

// Gives the holders as one phrase, such as "picocom（pid 812）、?（pid 900）", where the question mark
// stands for a process whose name is empty. An empty list gives an empty string, so callers place
// it in a sentence when there is someone to name.
QString processList(const QList<ProcessInfo>& processes)
{
    QStringList names;
    for (const ProcessInfo& p : processes)
        names.append(QCoreApplication::translate("Vorquell::PortDiagnosis", "%1（pid %2）")
                         .arg(p.name.isEmpty() ? QStringLiteral("?") : p.name)
                         .arg(p.pid));
    return names.join(QCoreApplication::translate("Vorquell::PortDiagnosis", "、"));
}

// The comparison is exact and case-sensitive, so a process counts when its reported name equals
// the given one in full.
bool anyNamed(const QList<ProcessInfo>& processes, const QString& name)
{
    for (const ProcessInfo& p : processes) {
        if (p.name == name)
            return true;
    }
    return false;
}

// The two services that take new USB serial ports by themselves get their own remedy.
QString remedyFor(const QList<ProcessInfo>& holders)
{
    // Each known service adds its own advice once, however many of its processes hold the port.
    QStringList remedies;
    if (anyNamed(holders, QStringLiteral("ModemManager")))
        remedies.append(QCoreApplication::translate(
            "Vorquell::PortDiagnosis",
            "ModemManager 会抢占新插入的串口：请执行 sudo systemctl stop ModemManager"
            "（长期不用：sudo systemctl disable --now ModemManager）。"));
    if (anyNamed(holders, QStringLiteral("brltty")))
        remedies.append(QCoreApplication::translate(
            "Vorquell::PortDiagnosis", "brltty（盲文显示服务）会抢占 USB 串口：不用盲文显示器时请执行 "
                                       "sudo apt remove brltty，然后重新插拔设备。"));
    // Compares pieces of advice with processes to see whether a holder is left without its own
    // remedy. ModemManager alone gives 1 < 1, so nothing is added; ModemManager with another
    // program gives 1 < 2, and the general request to close the program follows. With no holders 0
    // < 0 is false and the result is empty.
    if (remedies.size() < holders.size())
        remedies.append(
            QCoreApplication::translate("Vorquell::PortDiagnosis", "请先关闭占用它的程序，再打开端口。"));
    return remedies.join(QString());
}

// Gives the link target with a placeholder where the device's name goes; the reader has to fill it
// in. Names in the by-id folder follow the device's identity, so such a link survives replugging,
// while a name like ttyUSB0 may change.
QString byIdLink()
{
    return QStringLiteral("/dev/serial/by-id/") +
           QCoreApplication::translate("Vorquell::PortDiagnosis", "<设备名>");
}

// A new link in the entry place; its folder made first when it is missing.
QString makeEntryCommand(const EntryPlace& place, int port)
{
    // The entry's path is the folder followed directly by COMn, so place.folder has to end with
    // its separator: "/home/u/x/" and port 3 give "/home/u/x/COM3". Quoting comes after joining,
    // which keeps the path a single shell word.
    const QString link = QStringLiteral("ln -s %1 %2")
                             .arg(byIdLink(), shellWord(place.folder + QStringLiteral("COM%1").arg(port)));
    // The two strings go in with one arg call, which fills both markers in a single pass, so a
    // percent sign in the folder's name is not taken for a marker. With && the link is tried after
    // mkdir has succeeded.
    return place.missing ? QStringLiteral("mkdir -p %1 && %2").arg(shellWord(place.folder), link) : link;
}

// Takes the bare path, not the quoted one: the suffix has to be inside the shell word, so callers
// quote the result when it goes into a command and show it as it is in prose.
QString folderAside(const QString& entry)
{
    return entry + QStringLiteral(".old");
}

// What mends the entry, as a command this user can run: a folder or a file in its place has to
// go first, or the link is made inside the folder or refused.
QString entryCommand(const PortDiagnosis& d)
{
    // Quoted once for the commands below that use the existing entry. Make does not use it,
    // because its new link may belong in a different folder from the entry that was found.
    const QString entry = shellWord(d.entry);
    switch (d.fix) {
    case EntryFix::Make:
        return makeEntryCommand(d.place, d.port);
    case EntryFix::Repoint:
        // The -f replaces the link that is there. The -n matters when that link leads to a folder:
        // without it ln would follow the link and put the new one inside that folder.
        return QStringLiteral("ln -sfn %1 %2").arg(byIdLink(), entry);
    case EntryFix::RemoveFile:
        // The link is made after rm succeeds; ln -s without -f refuses a name that is still taken.
        // %1 stands twice and both places get the same quoted entry.
        return QStringLiteral("rm %1 && ln -s %2 %1").arg(entry, byIdLink());
    case EntryFix::MoveFolderAside:
        // It may hold files of the user's: they are kept under the new name, never removed.
        return QStringLiteral("mv %1 %2 && ln -s %3 %1")
            .arg(entry, shellWord(folderAside(d.entry)), byIdLink());
    case EntryFix::None:
        break;
    }
    // No fix means an empty command. Sentences that end in a command therefore depend on the
    // diagnosis carrying a fix that matches its fault.
    return {};
}

// Names what was found in a form that fits after "是" in the sentences that use it. The last three
// kinds share the vague wording because they have no plainer name here. There is no default
// branch: a kind added to the enumeration needs its own case, or control reaches Q_UNREACHABLE,
// which is undefined behaviour in a release build.
QString kindText(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Directory:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "一个文件夹");
    case NodeKind::RegularFile:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "一个普通文件");
    case NodeKind::NamedPipe:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "一个命名管道");
    case NodeKind::Socket:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "一个套接字");
    case NodeKind::BlockDevice:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "一个块设备");
    case NodeKind::None:
    case NodeKind::CharacterDevice:
    case NodeKind::Other:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "一个特殊文件");
    }
    Q_UNREACHABLE();
}

// A folder or a file stands where the device should: say what it is and how to point the entry.
QString notADevice(const PortDiagnosis& d)
{
    // The numbered cases below differ by fix, since each needs its own explanation before the
    // command. The chained arg calls depend on order: each single arg fills the lowest marker
    // left, so label and kind take %1 and %2, then the port takes %3.
    const QString label = portLabel(d.port, d.path);
    if (d.port > 0 && d.fix == EntryFix::Repoint)
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1是%2，不是串口设备。请把 COM%3 条目改为指向串口设备的链接："
                                           "ln -sfn /dev/serial/by-id/<设备名> %4")
            .arg(label, kindText(d.node.kind))
            .arg(d.port)
            .arg(shellWord(d.entry));
    // The entry that was found stays as it is. The new one goes into the user's own folder and
    // wins because entries there take precedence, which the sentence tells the reader.
    if (d.port > 0 && d.fix == EntryFix::Make)
        return QCoreApplication::translate(
                   "Vorquell::PortDiagnosis",
                   "%1是%2，不是串口设备。请在你的配置目录 %3 下把串口设备链接为 COM%4"
                   "（它优先于其他位置的条目）：%5")
            .arg(label, kindText(d.node.kind), d.place.folder)
            .arg(d.port)
            .arg(entryCommand(d));
    // Names the new folder in the prose as well as in the command, so the reader knows where the
    // files went. The prose shows the bare path and the command the quoted one.
    if (d.port > 0 && d.fix == EntryFix::MoveFolderAside)
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1是%2，不是串口设备。请把这个文件夹连同其中的文件改名为 %3 "
                                           "移到一边，再把 COM%4 建为指向串口设备的链接：%5")
            .arg(label, kindText(d.node.kind), folderAside(d.entry))
            .arg(d.port)
            .arg(entryCommand(d));
    // Takes the numbered ports left over by the cases above, and its wording, delete first and
    // then link, fits EntryFix::RemoveFile. With EntryFix::None the sentence would end without a
    // command.
    if (d.port > 0)
        return QCoreApplication::translate(
                   "Vorquell::PortDiagnosis",
                   "%1是%2，不是串口设备。请先删除 COM%3 条目，再把它建为指向串口设备的链接：%4")
            .arg(label, kindText(d.node.kind))
            .arg(d.port)
            .arg(entryCommand(d));
    // Without a COM number the port was given as a path, so there is no entry to mend and the
    // advice is to give another path.
    return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                       "%1是%2，不是串口设备。请给出串口设备的路径，例如 /dev/ttyUSB0。")
        .arg(label, kindText(d.node.kind));
}

// Chooses the remedy by whether joining the device's group would help. If the group may read and
// write, usermod -aG adds the user to it; the -a keeps the user's other groups, which -G alone
// would replace. The new membership counts from the next login, so the text asks for one. If the
// group has no such right, membership would change nothing and the device's permissions themselves
// must be relaxed.
QString noPermission(const PortDiagnosis& d)
{
    const QString label = portLabel(d.port, d.path);
    if (d.node.groupMayReadWrite)
        return QCoreApplication::translate(
                   "Vorquell::PortDiagnosis",
                   "没有权限打开 %1：设备属组 %2，权限 %3。请执行 sudo usermod -aG %2 $USER，"
                   "然后注销并重新登录（新的登录才生效）。")
            .arg(label, d.node.group, d.node.mode);
    return QCoreApplication::translate(
               "Vorquell::PortDiagnosis",
               "没有权限打开 %1：设备属主 %2、属组 %3，权限 %4，只有属主能读写，加入用户组也没有用。"
               "请让管理员放宽该设备的权限。")
        .arg(label, d.node.owner, d.node.group, d.node.mode);
}

// A lock whose program is gone holds the port for nobody; only its file is in the way.
QString staleLock(const PortDiagnosis& d)
{
    // The diagnosis must carry the lock here, as it is dereferenced without a test. The one caller
    // comes from the StaleLock case.
    const PortLock& lock = *d.staleLock;
    const QString program = QCoreApplication::translate("Vorquell::PortDiagnosis", "%1（pid %2）")
                                .arg(lock.program.isEmpty() ? QStringLiteral("?") : lock.program)
                                .arg(lock.process.pid);
    // The two texts differ in whether this user may delete the file: plain rm if so, sudo rm if
    // not. The file's path is shown as it is in the prose and quoted as a shell word in the
    // command.
    if (lock.removable)
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1的锁文件 %2 是已经结束的程序 %3 留下的，没有程序在用这个端口。"
                                           "请执行 rm %4，然后再打开端口。")
            .arg(portLabel(d.port, d.path), lock.file, program, shellWord(lock.file));
    return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                       "%1的锁文件 %2 是已经结束的程序 %3 留下的，没有程序在用这个端口，"
                                       "但当前用户无权删除该锁文件。请执行 sudo rm %4，然后再打开端口。")
        .arg(portLabel(d.port, d.path), lock.file, program, shellWord(lock.file));
}

// Separates silence from a wrong answer, which point to different troubles for the reader. An
// empty reply reads "没有应答"; otherwise the bytes received are shown in hex beside the
// acknowledgement that was expected. The finished phrase then goes into the outer sentence as its
// %3.
QString noAnswer(const PortDiagnosis& d)
{
    const QString probe = BytesToHex(QByteArray(1, static_cast<char>(Protocol::ProbeByte)));
    const QString ack = BytesToHex(QByteArray(1, static_cast<char>(Protocol::AckByte)));
    const QString answer = d.reply.isEmpty()
                               ? QCoreApplication::translate("Vorquell::PortDiagnosis", "没有应答")
                               : QCoreApplication::translate("Vorquell::PortDiagnosis", "应答了 %1 而不是 %2")
                                     .arg(BytesToHex(d.reply), ack);
    return QCoreApplication::translate(
               "Vorquell::PortDiagnosis",
               "%1已打开，但读卡器对握手 %2 %3。请检查读卡器的电源、接线（RS-485 A/B）和所选端口。")
        .arg(portLabel(d.port, d.path), probe, answer);
}

// The writer may have answered, but the line went before the answer could be taken.
QString lineLost(const PortDiagnosis& d)
{
    const QString probe = BytesToHex(QByteArray(1, static_cast<char>(Protocol::ProbeByte)));
    // Bytes that arrived before the line dropped are reported, whatever they were, since they show
    // that something at the other end was alive. No judgement is made on whether they were the
    // right answer.
    if (d.reply.isEmpty())
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1已打开，但在等待读卡器对握手 %2 的应答时线路断开了"
                                           "（设备已挂断或拔出）。请检查读卡器的连接和电源后重试。")
            .arg(portLabel(d.port, d.path), probe);
    return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                       "%1已打开，读卡器对握手 %2 应答了 %3，随后线路断开了"
                                       "（设备已挂断或拔出）。请检查读卡器的连接和电源后重试。")
        .arg(portLabel(d.port, d.path), probe, BytesToHex(d.reply));
}

// What the port said, or the port component's own refusal when it never asked the system.
QString why(const PortDiagnosis& d)
{
    // A recorded link problem takes precedence over the error string, which is used when there is
    // none.
    return d.problem ? linkProblemText(*d.problem) : d.errorString;
}

// Shared ending for the Device Manager texts where the COM number itself may be wrong. It is
// appended after the main sentence's markers are filled, so it takes no part in their numbering.
QString lookUpComNumber()
{
    return QCoreApplication::translate(
        "Vorquell::PortDiagnosis", "请在设备管理器的“端口 (COM 和 LPT)”下查看读卡器的转换器是哪个 COM 号；"
                                   "那里没有它时，请安装转换器的驱动。");
}

// Windows refuses a port that another program holds, and does not say which program it is.
QString heldByAnotherProgram(const PortDiagnosis& d)
{
    return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                       "%1正被另一个程序占用（%2），Windows 不告诉是哪一个。"
                                       "请关闭占用它的程序（其他串口工具、读卡器厂家的软件）后重试。")
        .arg(portLabel(d.port, d.path), d.errorString);
}

// Where the system numbers its ports there are no entries, groups, lock files or services to
// mend: the port is mended in Device Manager, with its driver, or by closing what holds it.
std::optional<QString> deviceManagerText(const PortDiagnosis& d)
{
    // Returns a text where Device Manager systems need their own, and nullopt where the shared
    // wording will do. The caller must then carry on with its own switch, so nullopt is not a
    // failure.
    const QString label = portLabel(d.port, d.path);
    switch (d.fault) {
    case PortFault::NoSuchPort:
    // A dangling entry reads the same as a missing port here, because there are no entry links to
    // speak of; the number is all the reader can act on.
    case PortFault::DanglingEntry:
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "没有 COM%1：系统没有这个串口。请插好串口设备。")
                   .arg(d.port) +
               lookUpComNumber();
    case PortFault::DeviceMissing:
        // The text below doubts the COM number, which makes sense when there is one. A port given
        // by path alone falls back to the shared "unplugged" sentence.
        if (d.port == 0)
            return std::nullopt;
        return QCoreApplication::translate(
                   "Vorquell::PortDiagnosis",
                   "%1不存在：设备已拔出或没有插好，或它的 COM 号不是 %2。请插好设备。")
                   .arg(label, QStringLiteral("COM%1").arg(d.port)) +
               lookUpComNumber();
    // These three faults are told apart by device files elsewhere, but here they all come down to
    // another program holding the port.
    case PortFault::NoPermission:
    case PortFault::StaleLock:
    case PortFault::Busy:
        return heldByAnotherProgram(d);
    case PortFault::LockedByProcess:
    case PortFault::HeldByProcess:
        // Used when the holders are known, so they are named. The advice is the general one and
        // not remedyFor's, whose commands belong to systems with device files.
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "%1正被进程 %2占用。")
                   .arg(label, processList(d.holders)) +
               QCoreApplication::translate("Vorquell::PortDiagnosis", "请先关闭占用它的程序，再打开端口。");
    case PortFault::RefusesSettings:
        return QCoreApplication::translate(
                   "Vorquell::PortDiagnosis",
                   "%1不接受串口参数（%2）：它不像串口。请在设备管理器中检查它的驱动，"
                   "必要时重新安装转换器的驱动。")
            .arg(label, d.errorString);
    case PortFault::NotADevice:
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1是%2，不是串口设备。请给出串口的名字，例如 COM3。")
                   .arg(label, kindText(d.node.kind)) +
               lookUpComNumber();
    // The reader's silence, a lost line and the general failures need no system-specific remedy,
    // so they go to the shared wording.
    case PortFault::NoAnswer:
    case PortFault::LineLost:
    case PortFault::AttemptFailed:
    case PortFault::Other:
        break;
    }
    return std::nullopt;
}

} // namespace

PortRemedies systemPortRemedies()
{
    // Both public functions that take remedies use this as their default argument, so it is asked
    // anew at each call that leaves the argument out.
    return systemNumbersSerialPorts() ? PortRemedies::DeviceManager : PortRemedies::DeviceFiles;
}

QString portDiagnosisText(const PortDiagnosis& d, PortRemedies remedies)
{
    if (remedies == PortRemedies::DeviceManager) {
        // Tried first, and its text wins whenever there is one. What gets past this point on a
        // Device Manager system is the faults for which it returned nullopt.
        if (const std::optional<QString> text = deviceManagerText(d))
            return *text;
    }
    const QString label = portLabel(d.port, d.path);
    switch (d.fault) {
    case PortFault::NoSuchPort:
        // Two kinds of place need different wording: an entry in the program's folder is linked by
        // its full path, while one in the user's configuration folder uses entryCommand, which
        // also creates the folder if it is missing. One arg call for the port fills each COM%1 and
        // %1 at once.
        if (d.place.programFolder)
            return QCoreApplication::translate(
                       "Vorquell::PortDiagnosis",
                       "没有 COM%1：程序目录 %2 下没有 COM%1 条目，系统也没有第 %1 个串口。"
                       "请插好串口设备，或把设备链接为该端口：ln -s /dev/serial/by-id/<设备名> %3")
                .arg(d.port)
                .arg(d.place.folder, shellWord(d.entry));
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "没有 COM%1：没有 COM%1 条目，系统也没有第 %1 个串口。"
                                           "请插好串口设备，或在你的配置目录 %2 下把设备链接为该端口：%3")
            .arg(d.port)
            .arg(d.place.folder, entryCommand(d));
    case PortFault::DanglingEntry:
        // When the fix is Make, the broken entry is left alone and the user is offered an entry of
        // their own that takes precedence over it. Otherwise the broken link itself is corrected
        // in place.
        if (d.fix == EntryFix::Make)
            return QCoreApplication::translate(
                       "Vorquell::PortDiagnosis",
                       "COM%1 条目 %2 指向的 %3 不存在：设备没有插好，或链接指错了。"
                       "请插好设备，或在你的配置目录 %4 下建立自己的 COM%1 条目（它优先于 %2）：%5")
                .arg(d.port)
                .arg(d.entry, d.path, d.place.folder, entryCommand(d));
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "COM%1 条目 %2 指向的 %3 不存在：设备没有插好，或链接指错了。"
                                           "请插好设备，或改正链接：ln -sfn /dev/serial/by-id/<设备名> %2")
            .arg(d.port)
            .arg(shellWord(d.entry), d.path);
    case PortFault::DeviceMissing:
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1不存在：设备已拔出或没有插好。请插好设备后重试。")
            .arg(label);
    case PortFault::NoPermission:
        return noPermission(d);
    case PortFault::LockedByProcess:
        // Names the lock file as well as the holder, because the evidence here is the lock and not
        // necessarily an open device.
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1已被进程 %2锁定（锁文件 %3）。请先关闭该程序，再打开端口。")
            .arg(label, processList(d.holders), d.lockFile);
    case PortFault::StaleLock:
        return staleLock(d);
    case PortFault::HeldByProcess:
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "%1正被进程 %2占用。")
                   .arg(label, processList(d.holders)) +
               remedyFor(d.holders);
    case PortFault::Busy:
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1被占用（%2），但看不到占用它的进程。请关闭其他串口程序后重试。")
            .arg(label, d.errorString);
    case PortFault::RefusesSettings: {
        // The phrase for a numbered port starts with a space to set its Latin letters off from the
        // Chinese word before it in the outer sentence; the other phrase needs none.
        const QString device =
            d.port > 0
                ? QCoreApplication::translate("Vorquell::PortDiagnosis", " COM%1 指向的设备").arg(d.port)
                : QCoreApplication::translate("Vorquell::PortDiagnosis", "该设备");
        return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                           "%1不接受串口参数（%2）：它不像串口设备。请检查%3。")
            .arg(label, d.errorString, device);
    }
    case PortFault::NotADevice:
        return notADevice(d);
    case PortFault::NoAnswer:
        return noAnswer(d);
    case PortFault::LineLost:
        return lineLost(d);
    case PortFault::AttemptFailed:
        // Kept short, as the reason already says what went wrong: "COM3：" and the reason, or the
        // path where there is no number. The full label is not used, so the device behind the COM
        // number is not shown.
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "%1：%2")
            .arg(d.port > 0 ? QStringLiteral("COM%1").arg(d.port) : d.path, why(d));
    case PortFault::Other:
        break;
    }
    // Without a path the usual label would end in empty brackets, as in "COM3（）", so the port is
    // named by its number alone.
    if (d.path.isEmpty())
        return QCoreApplication::translate("Vorquell::PortDiagnosis", "COM%1打开失败：%2。")
            .arg(d.port)
            .arg(why(d));
    return QCoreApplication::translate("Vorquell::PortDiagnosis", "%1打开失败：%2。").arg(label, why(d));
}

QString sharedPortText(int port, const QString& path, const QList<ProcessInfo>& holders)
{
    // The port did open, so this is a warning: both programs read from the same line, and an
    // answer taken by one does not reach the other. Holders should not be empty, or the sentence
    // would have no process to name.
    return QCoreApplication::translate("Vorquell::PortDiagnosis",
                                       "%1已打开，但进程 %2也打开着它，可能抢走读卡器的应答。")
               .arg(portLabel(port, path), processList(holders)) +
           remedyFor(holders);
}

QString openFailureText(const OpenFailureReason& reason, PortRemedies remedies)
{
    // A chosen port has one diagnosis, the first. value(0) gives a default-made diagnosis for an
    // empty list, where indexing would be out of range.
    if (!reason.search)
        return portDiagnosisText(reason.ports.value(0), remedies);
    QStringList lines;
    for (const PortDiagnosis& d : reason.ports)
        lines.append(portDiagnosisText(d, remedies));
    // The fallbacks below apply when the search had no port to report. Device Manager comes first
    // because it has no entry folder to suggest; then the program's folder, then the user's own,
    // both offering COM1 as the entry to make. Afterwards a single line follows the heading
    // directly, while two or more begin on a new line.
    if (lines.isEmpty() && remedies == PortRemedies::DeviceManager)
        lines.append(
            QCoreApplication::translate("Vorquell::PortDiagnosis", "没有可用的串口。请插好串口设备。") +
            lookUpComNumber());
    else if (lines.isEmpty() && reason.place.programFolder)
        lines.append(
            QCoreApplication::translate("Vorquell::PortDiagnosis",
                                        "没有可用的串口。请插好串口设备，或在程序目录 %1 下把设备链接为端口："
                                        "ln -s /dev/serial/by-id/<设备名> %1COM1")
                .arg(shellWord(reason.place.folder)));
    else if (lines.isEmpty())
        lines.append(QCoreApplication::translate(
                         "Vorquell::PortDiagnosis",
                         "没有可用的串口。请插好串口设备，或在你的配置目录 %1 下把设备链接为端口：%2")
                         .arg(reason.place.folder, makeEntryCommand(reason.place, 1)));
    // One line a port, so each can be read and fixed on its own.
    return QCoreApplication::translate("Vorquell::PortDiagnosis", "自动搜索 COM1–COM12 没有找到读卡器：") +
           (lines.size() == 1 ? lines.first() : QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

} // namespace Vorquell
