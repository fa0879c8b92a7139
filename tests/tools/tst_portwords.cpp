// SPDX-License-Identifier: GPL-3.0-or-later
// What a Windows user is told to do about a port: never a command of a POSIX system, always what
// works there (Device Manager, the driver, the program holding the port).
#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"
#include "system/serialportnames.h"
#include "tools/words/portwords.h"

#include <QRegularExpression>
#include <QTest>

using namespace Vorquell;

// Builds port diagnoses by hand and checks the advice made from them, with no port or device
// involved. For each fault, a grid of diagnoses is worded with the Device Manager remedies, once
// alone and once inside a failed search. No text may match the POSIX pattern, and where a remedy
// is expected its phrase must appear. The last test asks for the device file remedies instead and
// expects the shell commands there, so the ban holds for one set of remedies and not for the
// wording as a whole.
Q_DECLARE_METATYPE(Vorquell::PortFault)

namespace {

// Commands, paths and variables that exist only on a POSIX system.
const QRegularExpression& posixWords()
{
    // A command counts only when no letter stands before it and a space or the end follows, so "rm
    // " matches but the end of "alarm" and the start of "sure" don't. The alternatives after the
    // first group, such as /dev/ and by-id, match anywhere in a text.
    static const QRegularExpression words(QStringLiteral(
        "(^|[^A-Za-z])(ln|rm|mkdir|sudo|su|usermod|systemctl|apt|chmod|chown)( |$)|/dev/|by-id|"
        "\\$USER|配置目录|条目|锁文件|属组"));
    return words;
}

// Every shape a diagnosis of `fault` can take, whatever the system that made it.
QList<PortDiagnosis> shapesOf(PortFault fault)
{
    // Two ports, five fixes, two folder places and two values of the shared flag give 40 diagnoses
    // per fault. Some combinations contradict the fault on purpose of coverage: the wording must
    // hold for them as well.
    QList<PortDiagnosis> shapes;
    // Port 0 stands for a port given by its path, 4 for a numbered one; `path` below follows the
    // same choice.
    for (int port : {0, 4}) {
        for (EntryFix fix : {EntryFix::None, EntryFix::Make, EntryFix::Repoint, EntryFix::RemoveFile,
                             EntryFix::MoveFolderAside}) {
            for (bool programFolder : {false, true}) {
                // One flag drives both the node's group access and whether the lock can be
                // removed, which halves the grid. The two are therefore never tested with
                // different values.
                for (bool removableOrGroup : {false, true}) {
                    PortDiagnosis d;
                    d.fault = fault;
                    d.port = port;
                    d.path = port > 0 ? QStringLiteral("COM4") : QStringLiteral("C:\\Users\\op\\port");
                    d.fix = fix;
                    d.place.folder = QStringLiteral("C:/Users/op/AppData/Roaming/Vorquell/");
                    d.place.programFolder = programFolder;
                    // The folder is marked missing exactly when it isn't the program's own, so
                    // these two facts also vary together.
                    d.place.missing = !programFolder;
                    d.entry = d.place.folder + QStringLiteral("COM4");
                    d.node.exists = true;
                    d.node.kind = NodeKind::RegularFile;
                    d.node.groupMayReadWrite = removableOrGroup;
                    // ModemManager is a service that the device file wording stops with sudo
                    // systemctl, as the last test shows. Naming it here checks that the Device
                    // Manager wording doesn't do so too.
                    d.holders = {{11, QStringLiteral("ModemManager")},
                                 {12, QStringLiteral("brltty")},
                                 {13, QStringLiteral("putty.exe")}};
                    d.lockFile = QStringLiteral("C:/lock/LCK..COM4");
                    PortLock lock;
                    lock.file = d.lockFile;
                    // The empty name makes a lock whose process is known by its number alone.
                    lock.process = {14, QString()};
                    lock.holder = LockHolder::Gone;
                    lock.removable = removableOrGroup;
                    d.staleLock = lock;
                    d.errorString = QStringLiteral("Access is denied.");
                    shapes.append(d);
                }
            }
        }
    }
    return shapes;
}

// Kept by hand: a new PortFault is tested here after it is added to this list, and it gets a
// required phrase after it is added to windowsRemedy.
const QList<PortFault>& allFaults()
{
    static const QList<PortFault> faults = {PortFault::NoSuchPort,      PortFault::DanglingEntry,
                                            PortFault::DeviceMissing,   PortFault::NoPermission,
                                            PortFault::LockedByProcess, PortFault::StaleLock,
                                            PortFault::HeldByProcess,   PortFault::Busy,
                                            PortFault::RefusesSettings, PortFault::NotADevice,
                                            PortFault::NoAnswer,        PortFault::LineLost,
                                            PortFault::AttemptFailed,   PortFault::Other};
    return faults;
}

// The words Windows texts are expected to carry, by what can be done about the fault there.
QString windowsRemedy(PortFault fault)
{
    switch (fault) {
    case PortFault::NoSuchPort:
    case PortFault::DanglingEntry:
    case PortFault::DeviceMissing:
    case PortFault::NotADevice:
    case PortFault::RefusesSettings:
        // "Device Manager", for faults where the port or its device is absent, wrong or
        // unsuitable.
        return QStringLiteral("设备管理器");
    case PortFault::NoPermission:
    case PortFault::LockedByProcess:
    case PortFault::StaleLock:
    case PortFault::HeldByProcess:
    case PortFault::Busy:
        // "Close the program that holds it", for faults where something denies access to the port.
        return QStringLiteral("关闭占用它的程序");
    default:
        // NoAnswer, LineLost, AttemptFailed and Other end here. The empty string turns off the
        // check for a phrase; the check for POSIX words still applies to them.
        return {};
    }
}

} // namespace

class TestPortWords : public QObject
{
    Q_OBJECT

private slots:
    void windowsTextsNameNoPosixRemedy_data();
    void windowsTextsNameNoPosixRemedy();
    void searchWithoutPortsPointsToDeviceManager();
    void deviceFileSystemsKeepTheirCommands();
};

void TestPortWords::windowsTextsNameNoPosixRemedy_data()
{
    QTest::addColumn<PortFault>("fault");
    // The row is named by the fault's number in the enumeration, so a failed "fault 3" is looked
    // up there by value.
    for (PortFault fault : allFaults())
        QTest::addRow("fault %d", int(fault)) << fault;
}

void TestPortWords::windowsTextsNameNoPosixRemedy()
{
    QFETCH(PortFault, fault);
    const QString remedy = windowsRemedy(fault);
    for (const PortDiagnosis& d : shapesOf(fault)) {
        // The remedies are passed explicitly, so the Windows wording is tested on whatever system
        // runs this.
        QStringList texts = {portDiagnosisText(d, PortRemedies::DeviceManager)};
        // A search that found one port must carry that port's advice into its own text, so the
        // same checks apply to both.
        OpenFailureReason search;
        search.search = true;
        search.ports = {d};
        texts.append(openFailureText(search, PortRemedies::DeviceManager));
        // A Windows build's own words are these, with nothing to choose.
        if (systemNumbersSerialPorts())
            texts.append(portDiagnosisText(d));
        for (const QString& text : texts) {
            // The failing text itself is the message, because the row name tells the fault but not
            // which of the 40 shapes broke.
            QVERIFY2(!text.contains(posixWords()), qPrintable(text));
            // A missing device on a path of its own has no COM number to look up.
            if (!remedy.isEmpty() && !(fault == PortFault::DeviceMissing && d.port == 0))
                QVERIFY2(text.contains(remedy), qPrintable(text));
        }
    }
}

void TestPortWords::searchWithoutPortsPointsToDeviceManager()
{
    for (bool programFolder : {false, true}) {
        // A search with an empty port list has no diagnosis to borrow advice from, so the text
        // must name both Device Manager and the driver (驱动) by itself.
        OpenFailureReason none;
        none.search = true;
        none.place.folder = QStringLiteral("C:/Vorquell/");
        none.place.programFolder = programFolder;
        const QString text = openFailureText(none, PortRemedies::DeviceManager);
        QVERIFY2(!text.contains(posixWords()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("设备管理器")) && text.contains(QStringLiteral("驱动")),
                 qPrintable(text));
    }
}

// Where ports are device files the same faults are mended with entries, groups and services.
void TestPortWords::deviceFileSystemsKeepTheirCommands()
{
    // EntryFix::Make with a known entry path asks for a new link, so the text must hold the ln
    // command. posixWords would match that same command in a Device Manager text.
    PortDiagnosis missing;
    missing.fault = PortFault::NoSuchPort;
    missing.port = 4;
    missing.place.folder = QStringLiteral("/opt/vorquell/");
    missing.place.programFolder = true;
    missing.entry = QStringLiteral("/opt/vorquell/COM4");
    missing.fix = EntryFix::Make;
    QVERIFY(portDiagnosisText(missing, PortRemedies::DeviceFiles)
                .contains(QStringLiteral("ln -s /dev/serial/by-id/")));

    // The holder's name must reach the command: ModemManager in `holders` becomes "sudo systemctl
    // stop ModemManager".
    PortDiagnosis held;
    held.fault = PortFault::HeldByProcess;
    held.port = 4;
    held.path = QStringLiteral("/dev/ttyUSB0");
    held.holders = {{11, QStringLiteral("ModemManager")}};
    QVERIFY(portDiagnosisText(held, PortRemedies::DeviceFiles)
                .contains(QStringLiteral("sudo systemctl stop ModemManager")));
}

QTEST_GUILESS_MAIN(TestPortWords)
#include "tst_portwords.moc"
