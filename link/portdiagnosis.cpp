#include "link/portdiagnosis.h"

#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"
#include "system/fileaccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <cerrno>

namespace Vorquell {

// The reasons are the window's words: in its language where the window shows them, and as they
// stand in the tools, which load no translation.

namespace {

QString portLabel(int n, const QString& path)
{
    return n > 0 ? QCoreApplication::translate("Vorquell::PortDiagnosis", "COM%1（%2）").arg(n).arg(path)
                 : path;
}

QString processList(const QList<ProcessInfo>& processes)
{
    QStringList names;
    for (const ProcessInfo& p : processes)
        names.append(QCoreApplication::translate("Vorquell::PortDiagnosis", "%1（pid %2）")
                         .arg(p.name.isEmpty() ? QStringLiteral("?") : p.name)
                         .arg(p.pid));
    return names.join(QCoreApplication::translate("Vorquell::PortDiagnosis", "、"));
}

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
    if (remedies.size() < holders.size())
        remedies.append(
            QCoreApplication::translate("Vorquell::PortDiagnosis", "请先关闭占用它的程序，再打开端口。"));
    return remedies.join(QString());
}

// A folder or a file stands where the device should: say what it is and how to point the entry.
PortDiagnosis notADevice(const PortOpenFailure& failure, const QString& programDir, DeviceNode node)
{
    static const QHash<QString, const char*> kinds{
        {QStringLiteral("directory"), QT_TRANSLATE_NOOP("Vorquell::PortDiagnosis", "一个文件夹")},
        {QStringLiteral("regular file"), QT_TRANSLATE_NOOP("Vorquell::PortDiagnosis", "一个普通文件")},
        {QStringLiteral("named pipe"), QT_TRANSLATE_NOOP("Vorquell::PortDiagnosis", "一个命名管道")},
        {QStringLiteral("socket"), QT_TRANSLATE_NOOP("Vorquell::PortDiagnosis", "一个套接字")},
        {QStringLiteral("block device"), QT_TRANSLATE_NOOP("Vorquell::PortDiagnosis", "一个块设备")}};
    PortDiagnosis d;
    d.fault = PortFault::NotADevice;
    d.node = std::move(node);
    const QString what = QCoreApplication::translate(
        "Vorquell::PortDiagnosis",
        kinds.value(d.node.kind, QT_TRANSLATE_NOOP("Vorquell::PortDiagnosis", "一个特殊文件")));
    const QString label = portLabel(failure.port, failure.path);
    if (failure.port > 0) {
        const QString entry =
            failure.entry.isEmpty() ? programDir + QStringLiteral("COM%1").arg(failure.port) : failure.entry;
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis",
                                             "%1是%2，不是串口设备。请把 COM%3 条目改为指向串口设备的链接："
                                             "ln -sfn /dev/serial/by-id/<设备名> %4")
                     .arg(label, what)
                     .arg(failure.port)
                     .arg(entry);
    } else {
        d.text =
            QCoreApplication::translate("Vorquell::PortDiagnosis",
                                        "%1是%2，不是串口设备。请给出串口设备的路径，例如 /dev/ttyUSB0。")
                .arg(label, what);
    }
    return d;
}

PortDiagnosis permissionOrBusy(const PortOpenFailure& failure, const DiagnosisSources& sources)
{
    PortDiagnosis d;
    d.node = inspectDeviceNode(failure.path);
    const QString label = portLabel(failure.port, failure.path);
    // QSerialPort reports both a refused access and a lock held elsewhere as PermissionError.
    if (d.node.accessDenied) {
        d.fault = PortFault::NoPermission;
        if (d.node.groupMayReadWrite) {
            d.text = QCoreApplication::translate(
                         "Vorquell::PortDiagnosis",
                         "没有权限打开 %1：设备属组 %2，权限 %3。请执行 sudo usermod -aG %2 $USER，"
                         "然后注销并重新登录（新的登录才生效）。")
                         .arg(label, d.node.group, d.node.mode);
        } else {
            d.text =
                QCoreApplication::translate(
                    "Vorquell::PortDiagnosis",
                    "没有权限打开 %1：设备属主 %2、属组 %3，权限 %4，只有属主能读写，加入用户组也没有用。"
                    "请让管理员放宽该设备的权限。")
                    .arg(label, d.node.owner, d.node.group, d.node.mode);
        }
        return d;
    }
    if (const std::optional<PortLock> lock = portLock(failure.path, sources.lockDirs, sources.procRoot)) {
        d.fault = PortFault::LockedByProcess;
        d.holders = {lock->process};
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis",
                                             "%1已被进程 %2锁定（锁文件 %3）。请先关闭该程序，再打开端口。")
                     .arg(label, processList(d.holders), lock->file);
        return d;
    }
    d.holders = OpenDeviceTable::scan(sources.procRoot).holders(failure.path);
    if (!d.holders.isEmpty()) {
        d.fault = PortFault::HeldByProcess;
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis", "%1正被进程 %2占用。")
                     .arg(label, processList(d.holders)) +
                 remedyFor(d.holders);
        return d;
    }
    d.fault = PortFault::Busy;
    d.text = QCoreApplication::translate("Vorquell::PortDiagnosis",
                                         "%1被占用（%2），但看不到占用它的进程。请关闭其他串口程序后重试。")
                 .arg(label, failure.errorString);
    return d;
}

PortDiagnosis notFound(const PortOpenFailure& failure, const QString& programDir)
{
    PortDiagnosis d;
    const int n = failure.port;
    if (n > 0 && failure.path.isEmpty()) {
        d.fault = PortFault::NoSuchPort;
        d.text = QCoreApplication::translate(
                     "Vorquell::PortDiagnosis",
                     "没有 COM%1：程序目录 %2 下没有 COM%1 条目，系统也没有第 %1 个串口。"
                     "请插好串口设备，或把设备链接为该端口：ln -s /dev/serial/by-id/<设备名> %3")
                     .arg(n)
                     .arg(programDir, programDir + QStringLiteral("COM%1").arg(n));
        return d;
    }
    const QFileInfo entryInfo(failure.entry);
    if (n > 0 && entryInfo.isSymLink() && !entryInfo.exists()) {
        d.fault = PortFault::DanglingEntry;
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis",
                                             "COM%1 条目 %2 指向的 %3 不存在：设备没有插好，或链接指错了。"
                                             "请插好设备，或改正链接：ln -sfn /dev/serial/by-id/<设备名> %2")
                     .arg(n)
                     .arg(failure.entry, entryInfo.symLinkTarget());
        return d;
    }
    d.node = inspectDeviceNode(failure.path);
    if (!d.node.exists) {
        d.fault = PortFault::DeviceMissing;
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis",
                                             "%1不存在：设备已拔出或没有插好。请插好设备后重试。")
                     .arg(portLabel(n, failure.path));
        return d;
    }
    d.fault = PortFault::Other;
    d.text = QCoreApplication::translate("Vorquell::PortDiagnosis", "%1打开失败：%2。")
                 .arg(portLabel(n, failure.path), failure.errorString);
    return d;
}

} // namespace

PortDiagnosis diagnoseOpenFailure(const PortOpenFailure& failure, const QString& programDir,
                                  const DiagnosisSources& sources)
{
    if (failure.error == QSerialPort::DeviceNotFoundError)
        return notFound(failure, programDir);
    PortDiagnosis d;
    if (failure.path.isEmpty()) {
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis", "COM%1打开失败：%2。")
                     .arg(failure.port)
                     .arg(failure.errorString);
        return d;
    }
    if (failure.error == QSerialPort::PermissionError)
        return permissionOrBusy(failure, sources);

    d.node = inspectDeviceNode(failure.path);
    if (d.node.exists && !d.node.terminal && d.node.kind != QLatin1String("character device"))
        return notADevice(failure, programDir, d.node);
    const QString label = portLabel(failure.port, failure.path);
    if (failure.error == QSerialPort::UnsupportedOperationError) {
        d.fault = PortFault::RefusesSettings;
        const QString device =
            failure.port > 0 ? QCoreApplication::translate("Vorquell::PortDiagnosis", " COM%1 指向的设备")
                                   .arg(failure.port)
                             : QCoreApplication::translate("Vorquell::PortDiagnosis", "该设备");
        d.text = QCoreApplication::translate("Vorquell::PortDiagnosis",
                                             "%1不接受串口参数（%2）：它不像串口设备。请检查%3。")
                     .arg(label, failure.errorString, device);
        return d;
    }
    d.fault = PortFault::Other;
    d.text = QCoreApplication::translate("Vorquell::PortDiagnosis", "%1打开失败：%2。")
                 .arg(label, failure.errorString);
    return d;
}

std::optional<PortDiagnosis> diagnoseListedPort(const PortListingEntry& port, const QString& programDir,
                                                const DiagnosisSources& sources)
{
    PortOpenFailure failure;
    failure.port = static_cast<quint16>(port.number);
    failure.path = port.device;
    failure.entry = port.entry;
    // The error the opening would meet, from what the listing saw at the path.
    if (port.device.isEmpty() || !port.node.exists) {
        failure.error = QSerialPort::DeviceNotFoundError;
        failure.errorString = systemErrorText(ENOENT);
    } else if (!port.node.terminal) {
        failure.error = QSerialPort::UnsupportedOperationError;
        failure.errorString = systemErrorText(ENOTTY);
    } else if (port.node.accessDenied || !port.heldBy.isEmpty()) {
        failure.error = QSerialPort::PermissionError;
        failure.errorString = systemErrorText(port.node.accessDenied ? EACCES : EBUSY);
    } else {
        return std::nullopt;
    }
    return diagnoseOpenFailure(failure, programDir, sources);
}

PortDiagnosis diagnoseNoAnswer(int portNumber, const QString& path, const QByteArray& reply)
{
    PortDiagnosis d;
    d.fault = PortFault::NoAnswer;
    const QString probe = BytesToHex(QByteArray(1, static_cast<char>(Protocol::ProbeByte)));
    const QString ack = BytesToHex(QByteArray(1, static_cast<char>(Protocol::AckByte)));
    const QString answer = reply.isEmpty()
                               ? QCoreApplication::translate("Vorquell::PortDiagnosis", "没有应答")
                               : QCoreApplication::translate("Vorquell::PortDiagnosis", "应答了 %1 而不是 %2")
                                     .arg(BytesToHex(reply), ack);
    d.text = QCoreApplication::translate(
                 "Vorquell::PortDiagnosis",
                 "%1已打开，但读卡器对握手 %2 %3。请检查读卡器的电源、接线（RS-485 A/B）和所选端口。")
                 .arg(portLabel(portNumber, path), probe, answer);
    return d;
}

} // namespace Vorquell
