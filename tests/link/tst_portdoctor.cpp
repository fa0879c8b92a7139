// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/apdcomport.h"
#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"
#include "link/portmap.h"
#include "link/portsurvey.h"
#include "system/testing/childprocess.h"
#include "system/testing/filenodes.h"
#include "tests/support/ptypair.h"
#include "tests/support/testfiles.h"
#include "tools/words/portwords.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

using namespace Vorquell;

// Checks how a failed or doubtful port opening is explained, comparing the chosen PortFault and
// pieces of the Chinese text built from it. The tests link COMn names in a temporary program
// folder to pseudo-terminals, /dev/null or nothing. They then open the port through failToOpen,
// write the failure by hand or survey the folder, and pass the result to the diagnosis. Where
// processes, locks or adapters decide the outcome, the source structs usually point the lookups at
// files under the test's own folder. PortFault is registered as a metatype because the data tables
// carry it as a column.
Q_DECLARE_METATYPE(PortFault)

namespace {

// Opens port n with the window's own port component and keeps what it noted of the failure.
PortOpenFailure failToOpen(int n, const PortMap& map)
{
    TApdComPort port;
    port.setPortMap(map);
    port.setComNumber(static_cast<quint16>(n));
    if (port.openPort().ok())
        qWarning("COM%d opened although it should fail", n);
    // An opening that succeeds leaves nothing to report, so the caller gets a default failure
    // instead of reading an empty optional. The warning above then explains why a later comparison
    // fails.
    return port.lastOpenFailure().value_or(PortOpenFailure{});
}

// Runs `work` on a thread of its own and tells whether it ended within `limit`. Whatever still
// waits in the open of the FIFO is let go by opening its other end, so a failure ends the test.
bool endsWithin(std::chrono::milliseconds limit, const QString& fifo, const std::function<void()>& work)
{
    // The async policy is required: a deferred task would not start until asked for its result,
    // and the wait below would never report it ready.
    std::future<void> done = std::async(std::launch::async, work);
    // Judged before the FIFO's other end is opened, so letting a stuck reader go cannot turn a
    // late finish into a prompt one.
    const bool prompt = done.wait_for(limit) == std::future_status::ready;
    // Repeats because the work may meet the FIFO more than once and block again after being let
    // go. Leaving only when the work is done also keeps whatever it captured by reference alive
    // for as long as it runs.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        openFifoEnd(fifo, FifoEnd::Writer); // opened and closed again
    }
    return prompt;
}

} // namespace

// COM3 of a program folder of its own leads to a line that another process holds open, as a
// /proc of the test's own shows it.
struct HeldPort
{
    // Failures here end the program with qFatal. QVERIFY would merely return from the constructor,
    // and the test would go on with a half-built fixture.
    HeldPort()
    {
        if (!QFile::link(held.slavePath(), programDir + "COM3"))
            qFatal("cannot make COM3");
        // Process 812 has no folder yet at this point, so the fixture relies on writeFile to make
        // the folders above the file.
        writeFile(proc + "/812/comm", "ModemManager\n");
        QDir().mkpath(proc + "/812/fd");
        // Under /proc, a process's open files appear as links named by descriptor number. This one
        // leads to the same path as COM3, which is what ties process 812 to the port.
        if (!QFile::link(held.slavePath(), proc + "/812/fd/7"))
            qFatal("cannot make the holder's descriptor");
        listing.procRoot = proc;
        // The lock folder is named but not created, so no lock file plays a part and the holder
        // has to come from the descriptors.
        listing.lockDirs = {root.filePath("lock")};
    }

    PtyPair held;
    QTemporaryDir root;
    // This path and the next are built from root, so root has to stay declared above them: members
    // are initialised in the order of their declaration.
    const QString programDir = root.path() + '/';
    const QString proc = root.filePath("proc");
    ListingSources listing;
};

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once for each row. The tests build
// their devices and folders as locals, so none relies on what an earlier one left behind.
class TestPortDoctor : public QObject
{
    Q_OBJECT

private slots:
    void eachCauseIsToldWithItsFix_data();
    void eachCauseIsToldWithItsFix();
    void portHeldOpenByThisTestNamesThisProcessAndItsLock();
    void holderWithALongNameIsNamedInFull();
    void holdersFoundUnderProcGetTheirOwnRemedy_data();
    void holdersFoundUnderProcGetTheirOwnRemedy();
    void listedPortHeldElsewhereIsToldAsItsOpeningWouldBe();
    void devicesOnlySurveyNamesTheSameDevicesWithoutLookingForHolders();
    void listedPortWithAStaleLockIsToldOnlyWhereTheLockStays_data();
    void listedPortWithAStaleLockIsToldOnlyWhereTheLockStays();
    void deviceThatIsNoSerialLineIsToldSoWhileAnotherProgramLocksIt();
    void permissionDeniedToAnotherUserNamesTheGroupToJoin_data();
    void permissionDeniedToAnotherUserNamesTheGroupToJoin();
    void searchWithoutWriterNamesTheMostTellingCause_data();
    void searchWithoutWriterNamesTheMostTellingCause();
    void silentOrWrongProbeAnswerIsToldApart_data();
    void silentOrWrongProbeAnswerIsToldApart();
    void adapterFactsComeFromSysAndById();
    void fifoWhereAFactIsReadIsPassedOver_data();
    void fifoWhereAFactIsReadIsPassedOver();
};

void TestPortDoctor::eachCauseIsToldWithItsFix_data()
{
    QTest::addColumn<QString>("entryTarget"); // what COM1 leads to; empty for no entry
    QTest::addColumn<QString>("entryFolder"); // %D or %U
    QTest::addColumn<QStringList>("systemPorts");
    QTest::addColumn<PortFault>("fault");
    QTest::addColumn<QStringList>("told"); // %D is the program directory, %U the user folder
    QTest::newRow("no entry and no system port")
        << QString() << "%D" << QStringList() << PortFault::NoSuchPort
        << QStringList{"没有 COM1", "%DCOM1", "ln -s /dev/serial/by-id/"};
    // No COM1 link is made here, so the number falls to the first system port. The text has to
    // name that port's path and ask for the device, not for a link.
    QTest::newRow("system port unplugged")
        << QString() << "%D" << QStringList{"%Dgone/ttyUSB0"} << PortFault::DeviceMissing
        << QStringList{"COM1（%Dgone/ttyUSB0）不存在", "插好设备"};
    // A system port is on offer as well, yet the expected text is about the entry: an entry that
    // leads nowhere is reported and not silently replaced by /dev/ttyS1.
    QTest::newRow("entry leads nowhere")
        << "%Dgone/ttyUSB0"
        << "%D" << QStringList{"/dev/ttyS1"} << PortFault::DanglingEntry
        << QStringList{"COM1 条目 %DCOM1 指向的 %Dgone/ttyUSB0 不存在", "ln -sfn"};
    // The repair command has to name the link in the user folder. A command for the program folder
    // would leave the dangling link where it is.
    QTest::newRow("user folder's entry leads nowhere")
        << "%Dgone/ttyUSB0"
        << "%U" << QStringList{"/dev/ttyS1"} << PortFault::DanglingEntry
        << QStringList{"COM1 条目 %UCOM1 指向的 %Dgone/ttyUSB0 不存在",
                       "ln -sfn /dev/serial/by-id/<设备名> %UCOM1"};
    // /dev/null exists and can be opened, but it is no terminal and rejects line settings. This
    // covers a failure that comes after the path has been found.
    QTest::newRow("device that is no serial line")
        << "/dev/null"
        << "%D" << QStringList() << PortFault::RefusesSettings
        << QStringList{"COM1（/dev/null）不接受串口参数", "检查 COM1"};
}

void TestPortDoctor::eachCauseIsToldWithItsFix()
{
    QFETCH(QString, entryTarget);
    QFETCH(QString, entryFolder);
    QFETCH(QStringList, systemPorts);
    QFETCH(PortFault, fault);
    QFETCH(QStringList, told);
    QTemporaryDir dir;
    const QString programDir = dir.path() + '/';
    const QString userDir = dir.filePath("user/");
    QVERIFY(QDir().mkpath(userDir));
    // Takes its text by value because QString::replace changes the string it is called on; the
    // fetched row stays as it was. Both folders end in a slash, so a name can follow the
    // placeholder directly, as in %DCOM1.
    const auto place = [&](QString text) {
        return text.replace("%D", programDir).replace("%U", userDir);
    };
    // On Unix QFile::link makes a symbolic link without looking at its target, which is how the
    // rows with a missing device get their dangling entry.
    if (!entryTarget.isEmpty())
        QVERIFY(QFile::link(place(entryTarget), place(entryFolder) + "COM1"));
    systemPorts.replaceInStrings("%D", programDir);

    ProgramFolders folders{programDir, {}};
    // The user folder goes to the port map for the opening and to these folders for the diagnosis.
    // Both need the same path, or the entry that failed would not be the one explained.
    folders.user.config = userDir;
    const PortDiagnosis diagnosis =
        diagnoseOpenFailure(failToOpen(1, PortMap(programDir, systemPorts, userDir)), folders);

    QCOMPARE(diagnosis.fault, fault);
    const QString text = portDiagnosisText(diagnosis);
    for (const QString& fragment : told)
        QVERIFY2(text.contains(place(fragment)), qPrintable(text));
    // A diagnosis has to stay on one line, because the report of a search puts several of them
    // below each other, one line a port.
    QVERIFY(!text.contains('\n'));
}

void TestPortDoctor::portHeldOpenByThisTestNamesThisProcessAndItsLock()
{
    PtyPair device;
    QVERIFY(device.isValid());
    QProcess other; // opens the line before the port's exclusive open shuts others out
    other.setStandardInputFile(device.slavePath());
    other.start("sleep", {"30"});
    QVERIFY(other.waitForStarted());
    // Opening through QSerialPort both takes the line exclusively and leaves a lock file with this
    // process's pid. The second opening below fails on that, and the diagnosis can read from the
    // lock who is in the way.
    QSerialPort holder(device.slavePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    QTemporaryDir dir;
    const QString programDir = dir.path() + '/';
    QVERIFY(QFile::link(device.slavePath(), programDir + "COM2"));

    const PortOpenFailure failure = failToOpen(2, PortMap(programDir, {}));
    QCOMPARE(failure.error, QSerialPort::PermissionError); // the same code as "no permission"
    const PortDiagnosis diagnosis = diagnoseOpenFailure(failure, ProgramFolders{programDir, {}});

    const qint64 pid = QCoreApplication::applicationPid();
    const QString name = processName(pid);
    // Ties the test to the name of its own executable. Renaming the test program means changing
    // this string and the one in the text check below.
    QCOMPARE(name, QString("tst_portdoctor"));
    QCOMPARE(diagnosis.fault, PortFault::LockedByProcess);
    // The sleep process has the line open too at this moment, yet one holder is expected: the
    // process named by the lock, which is what stopped the opening.
    QCOMPARE(diagnosis.holders.size(), 1);
    QCOMPARE(diagnosis.holders.first().pid, pid);
    QCOMPARE(diagnosis.holders.first().name, name);
    const QString text = portDiagnosisText(diagnosis);
    QVERIFY2(text.contains(QString("tst_portdoctor（pid %1）").arg(pid)), qPrintable(text));
    // The lock's name is the device path without /dev/ and with slashes turned into underscores:
    // for /dev/pts/7, mid(5) leaves pts/7 and the file is LCK..pts_7.
    QVERIFY2(text.contains("LCK.." + device.slavePath().mid(5).replace('/', '_')), qPrintable(text));

    // Through descriptors, a process with the line open is seen; this test, at the master
    // side, is the line's device and is not.
    const qint64 otherPid = other.processId();
    // Asked through the COM2 link and not the device path, so the lookup has to follow links. The
    // pid is read before and the process ended after the scan, because QProcess gives 0 as the pid
    // of a process that has ended. The checks wait until sleep is gone, so a failing one leaves
    // nothing running.
    const QList<ProcessInfo> holders = OpenDeviceTable::scan().holders(programDir + "COM2");
    other.kill();
    other.waitForFinished();
    QVERIFY(holders.contains(ProcessInfo{otherPid, QString("sleep")}));
    QVERIFY(!holders.contains(ProcessInfo{pid, name}));
}

void TestPortDoctor::holderWithALongNameIsNamedInFull()
{
    PtyPair device;
    QVERIFY(device.isValid());
    QTemporaryDir dir;
    // Longer than the 15 characters the kernel keeps of a program's name.
    const QString program = dir.filePath("vorquell-write-card");
    // A copy of sleep under a 19-character name gives a real process to look up. The kernel's
    // short form would be "vorquell-write-", so the full name has to come from the command line.
    QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    QProcess holder;
    holder.setStandardInputFile(device.slavePath());
    holder.start(program, {"30"});
    QVERIFY(holder.waitForStarted());
    // Declared after the process, so it runs before the QProcess is destroyed, also when a failing
    // check returns early.
    const auto stop = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });

    // The started signal comes before exec has set up the new command line.
    QTRY_COMPARE(processName(holder.processId()), QString("vorquell-write-card"));
    QStringList names;
    for (const ProcessInfo& process : OpenDeviceTable::scan().holders(device.slavePath()))
        names << process.name;
    QCOMPARE(names, QStringList("vorquell-write-card"));
}

void TestPortDoctor::holdersFoundUnderProcGetTheirOwnRemedy_data()
{
    QTest::addColumn<QString>("holder"); // process name in the fake /proc; empty for none
    QTest::addColumn<PortFault>("fault");
    QTest::addColumn<QStringList>("told");
    // Pieces that must be absent. They keep the advice for one program from turning up for
    // another, such as a systemctl command for brltty.
    QTest::addColumn<QStringList>("notTold");
    QTest::newRow("ModemManager") << "ModemManager" << PortFault::HeldByProcess
                                  << QStringList{"ModemManager（pid 812）",
                                                 "sudo systemctl stop ModemManager",
                                                 "sudo systemctl disable --now ModemManager"}
                                  << QStringList{"brltty", "关闭占用它的程序"};
    QTest::newRow("brltty") << "brltty" << PortFault::HeldByProcess
                            << QStringList{"brltty（pid 812）", "sudo apt remove brltty"}
                            << QStringList{"systemctl"};
    QTest::newRow("another terminal program")
        << "minicom" << PortFault::HeldByProcess << QStringList{"minicom（pid 812）", "关闭占用它的程序"}
        << QStringList{"systemctl", "apt remove"};
    // With no holder to be found the fault falls back to Busy, and the text must not mention a pid
    // it does not have.
    QTest::newRow("nobody visible") << QString() << PortFault::Busy << QStringList{"看不到占用它的进程"}
                                    << QStringList{"pid"};
}

void TestPortDoctor::holdersFoundUnderProcGetTheirOwnRemedy()
{
    QFETCH(QString, holder);
    QFETCH(PortFault, fault);
    QFETCH(QStringList, told);
    QFETCH(QStringList, notTold);
    PtyPair device;
    QTemporaryDir root;
    const QString proc = root.filePath("proc");
    QVERIFY(QDir().mkpath(proc + "/self"));
    writeFile(proc + "/4711/comm", "bash\n"); // a process without descriptors on the device
    QVERIFY(QDir().mkpath(proc + "/4711/fd"));
    QVERIFY(QFile::link("/dev/null", proc + "/4711/fd/0"));
    if (!holder.isEmpty()) {
        writeFile(proc + "/812/comm", holder.toUtf8() + '\n');
        QVERIFY(QDir().mkpath(proc + "/812/fd"));
        // The kernel shows a socket as a link whose target is no path at all. The scan has to get
        // past this descriptor and still find the device at number 7.
        QVERIFY(QFile::link("socket:[1234]", proc + "/812/fd/3"));
        QVERIFY(QFile::link(device.slavePath(), proc + "/812/fd/7"));
    }
    DiagnosisSources sources;
    sources.procRoot = proc;
    sources.lockDirs = {root.filePath("lock")};

    // Written by hand as a busy device would leave it, so no real opening takes part and the
    // outcome depends on the fake /proc alone. The last field, the COMn entry, stays empty here.
    const PortOpenFailure failure{3, device.slavePath(), QSerialPort::PermissionError,
                                  "Device or resource busy", QString()};
    const PortDiagnosis diagnosis =
        diagnoseOpenFailure(failure, ProgramFolders{root.path() + '/', {}}, sources);

    QCOMPARE(diagnosis.fault, fault);
    const QString text = portDiagnosisText(diagnosis);
    for (const QString& fragment : told)
        QVERIFY2(text.contains(fragment), qPrintable(text));
    for (const QString& fragment : notTold)
        QVERIFY2(!text.contains(fragment), qPrintable(text));
}

void TestPortDoctor::listedPortHeldElsewhereIsToldAsItsOpeningWouldBe()
{
    HeldPort h;
    PtyPair free;
    QVERIFY(QFile::link(free.slavePath(), h.programDir + "COM1"));
    const QString& programDir = h.programDir;
    const QString& proc = h.proc;
    const PtyPair& held = h.held;
    const ListingSources& listing = h.listing;
    DiagnosisSources sources;
    sources.procRoot = proc;
    sources.lockDirs = listing.lockDirs;

    // The survey keeps a place for a number without an entry: COM2 has none, and COM3 is still
    // found at index 2. Index n-1 is therefore COMn.
    const QList<PortListingEntry> ports = surveyPorts(PortMap(programDir, {}), {}, listing);
    // COM1 leads to a line nobody holds, so there is nothing to tell, and the diagnosis is an
    // empty optional, not a fault that means "fine".
    QVERIFY(!diagnoseListedPort(ports.at(0), ProgramFolders{programDir, {}}, sources));
    const std::optional<PortDiagnosis> d =
        diagnoseListedPort(ports.at(2), ProgramFolders{programDir, {}}, sources);
    QVERIFY(d);
    QCOMPARE(d->fault, PortFault::HeldByProcess);
    const PortOpenFailure failure{3, held.slavePath(), QSerialPort::PermissionError,
                                  "Device or resource busy", programDir + "COM3"};
    const QString text = portDiagnosisText(*d);
    // Comparing whole texts, not pieces, holds the two ways to a diagnosis together: what the list
    // says of a held port is word for word what a failed opening would say.
    QCOMPARE(text, portDiagnosisText(diagnoseOpenFailure(failure, ProgramFolders{programDir, {}}, sources)));
    QVERIFY2(text.contains("ModemManager（pid 812）"), qPrintable(text));
}

// What the port list's tips show comes without the scan of every process's open files.
void TestPortDoctor::devicesOnlySurveyNamesTheSameDevicesWithoutLookingForHolders()
{
    HeldPort h;
    // A dangling entry gives the comparison a port whose node does not exist, next to the held one
    // and the numbers without an entry.
    QVERIFY(QFile::link(h.root.filePath("gone"), h.programDir + "COM5"));

    const QList<PortListingEntry> full = surveyPorts(PortMap(h.programDir, {}), {}, h.listing);
    const QList<PortListingEntry> devices = surveyPortDevices(PortMap(h.programDir, {}), h.listing);
    // A difference in size returns here, so the loop below can index both lists with the same i.
    QCOMPARE(devices.size(), full.size());
    for (int i = 0; i < full.size(); ++i) {
        QCOMPARE(devices.at(i).number, full.at(i).number);
        QCOMPARE(devices.at(i).entry, full.at(i).entry);
        QCOMPARE(devices.at(i).device, full.at(i).device);
        QCOMPARE(devices.at(i).node.exists, full.at(i).node.exists);
        QCOMPARE(devices.at(i).adapter.byId, full.at(i).adapter.byId);
        QVERIFY(devices.at(i).heldBy.isEmpty());
    }
    QCOMPARE(full.at(2).heldBy.size(), 1); // the fixture's holder is there to be found
    // An empty heldBy could mean "nobody" or "not looked". This flag tells them apart, and a
    // caller must check it before calling a port free.
    QVERIFY(!devices.at(2).heldByKnown);
}

void TestPortDoctor::listedPortWithAStaleLockIsToldOnlyWhereTheLockStays_data()
{
    QTest::addColumn<bool>("removable");
    QTest::newRow("this user may remove it: the opening does") << true;
    QTest::newRow("it stays: its file and the command that removes it") << false;
}

// A lock whose program has ended is no holder; it is a reason only where this user cannot
// remove it.
void TestPortDoctor::listedPortWithAStaleLockIsToldOnlyWhereTheLockStays()
{
    QFETCH(bool, removable);
    // Root is not bound by the folder's permission bits, so the row in which the lock stays cannot
    // be set up for it.
    if (!removable && isRoot())
        QSKIP("root may remove any lock file; an ordinary user's run shows the lock that stays");
    PtyPair device;
    QVERIFY(device.isValid());
    QTemporaryDir root;
    const QString programDir = root.path() + '/';
    QVERIFY(QFile::link(device.slavePath(), programDir + "COM1"));
    const QString locks = root.filePath("lock");
    // A lock file holds the pid on its first line and the program's name on the second. 999999999
    // lies above the highest pid Linux hands out, 4194304, so it cannot belong to a running
    // process.
    const QString lock = writeFile(locks + "/LCK.." + device.slavePath().mid(5).replace('/', '_'),
                                   "999999999\nForm_Com_Prg\n");
    // Removing a file takes write permission on its folder, not on the file. Taking it from the
    // folder is what makes the lock stay.
    if (!removable)
        QVERIFY(QFile::setPermissions(locks, QFile::ReadOwner | QFile::ExeOwner));
    // Gives the write permission back before root is destroyed, as locals go in reverse order.
    // Without it the temporary folder could not be cleared.
    const auto writable = qScopeGuard(
        [&locks] { QFile::setPermissions(locks, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    ListingSources listing;
    listing.lockDirs = {locks};
    DiagnosisSources sources;
    sources.lockDirs = listing.lockDirs;

    const PortListingEntry port = surveyPorts(PortMap(programDir, {}), {}, listing).at(0);
    QVERIFY(port.heldBy.isEmpty());
    // The survey reports the stale lock in both rows. Whether it is worth telling is decided
    // afterwards by the diagnosis, which returns nothing when the opening can remove the lock
    // itself.
    QVERIFY(port.staleLock);
    QCOMPARE(port.staleLock->file, lock);
    QCOMPARE(port.staleLock->holder, LockHolder::Gone);
    const std::optional<PortDiagnosis> d = diagnoseListedPort(port, ProgramFolders{programDir, {}}, sources);
    QCOMPARE(d.has_value(), !removable);
    if (d) {
        QCOMPARE(d->fault, PortFault::StaleLock);
        const QString text = portDiagnosisText(*d);
        QVERIFY2(text.contains(lock + " 是已经结束的程序 Form_Com_Prg（pid 999999999）") &&
                     text.contains("sudo rm " + lock),
                 qPrintable(text));
    }
}

// Programs trying /dev/null as a port at the same moment lock it for each other.
void TestPortDoctor::deviceThatIsNoSerialLineIsToldSoWhileAnotherProgramLocksIt()
{
    QTemporaryDir dir;
    // A live lock held by this very process, under the name that belongs to /dev/null. Together
    // with the permission error below, everything points to a locked port.
    QLockFile lock(dir.filePath("LCK..null"));
    QVERIFY(lock.tryLock(0));
    PortOpenFailure failure;
    failure.port = 3;
    failure.path = "/dev/null";
    failure.error = QSerialPort::PermissionError;
    failure.errorString = "Permission error while locking the device";
    DiagnosisSources sources;
    sources.lockDirs = {dir.path()};

    const PortDiagnosis d = diagnoseOpenFailure(failure, ProgramFolders{dir.path() + '/', {}}, sources);
    // What the device is outranks who has locked it: waiting for the other program would not turn
    // /dev/null into a serial line.
    QCOMPARE(d.fault, PortFault::RefusesSettings);
    const QString text = portDiagnosisText(d);
    QVERIFY2(text.contains("COM3（/dev/null）不接受串口参数"), qPrintable(text));
}

void TestPortDoctor::permissionDeniedToAnotherUserNamesTheGroupToJoin_data()
{
    QTest::addColumn<QString>("group"); // given to the device; empty keeps its own
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("notTold");
    // Mode 0660 gives read and write to owner and group and nothing to others, shown as crw-rw----
    // with c for a character device. Joining the group therefore helps. In the next row 0600 gives
    // crw-------, where no group membership would, so usermod must not be advised.
    QTest::newRow("group may read and write")
        << "dialout" << 0660
        << QStringList{"属组 dialout", "crw-rw----", "sudo usermod -aG dialout $USER", "重新登录"}
        << QStringList{};
    QTest::newRow("only the owner may")
        << QString() << 0600 << QStringList{"属主 root", "crw-------", "只有属主能读写"}
        << QStringList{"usermod"};
}

void TestPortDoctor::permissionDeniedToAnotherUserNamesTheGroupToJoin()
{
    QFETCH(QString, group);
    QFETCH(int, mode);
    QFETCH(QStringList, told);
    QFETCH(QStringList, notTold);
    // Root is needed twice: to change the device's group and to start a process as another user.
    // The opening itself cannot run as root, which the permission bits would not stop.
    if (!isRoot() || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("needs root and setpriv to run the opening as another user");
    PtyPair device;
    const QString path = device.slavePath();
    if (!group.isEmpty()) {
        // A negative id means the system has no such group; the check ends the test before the id
        // reaches setFileOwner.
        const int id = groupId(group);
        QVERIFY(id >= 0);
        QVERIFY(setFileOwner(path, 0, id));
    }
    QVERIFY(setFileMode(path, mode));

    // The other user must be able to read the program it runs.
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone. Others need execute permission to pass
    // through it to the helper.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    const QString helper = dir.filePath("portopenhelper");
    QVERIFY(QFile::copy(PORT_OPEN_HELPER, helper));
    QVERIFY(QFile::setPermissions(helper,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    QProcess run;
    // Dropping the supplementary groups matters: the process would otherwise keep those of root,
    // and one of them could grant access to the device. The helper's own arguments are the device,
    // the program folder and the port number 4.
    run.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", helper, device.slavePath(),
                          dir.path() + '/', "4"});
    QVERIFY(run.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    // Some minimal systems install the Qt libraries where another user cannot load them.
    if (run.exitCode() == 127 && errors.contains("error while loading shared libraries"))
        QSKIP(qPrintable("the other user cannot start the helper here: " + errors.trimmed()));
    QVERIFY2(run.exitCode() == 0, qPrintable(errors));
    // The helper prints the fault as a number on its first line and the text on its second.
    // value() gives an empty string for a line that is not there, where at() would be out of
    // range.
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.value(0).toInt(), static_cast<int>(PortFault::NoPermission));
    const QString text = lines.value(1);
    QVERIFY2(text.startsWith("没有权限打开 COM4（" + device.slavePath() + "）"), qPrintable(text));
    for (const QString& fragment : told)
        QVERIFY2(text.contains(fragment), qPrintable(text));
    for (const QString& fragment : notTold)
        QVERIFY2(!text.contains(fragment), qPrintable(text));
}

void TestPortDoctor::searchWithoutWriterNamesTheMostTellingCause_data()
{
    // COMn entries: "pty" a pseudo-terminal that opened and stayed silent, "held" the same while
    // ModemManager holds it too, "gone" a dangling link, "null" /dev/null, "folder" a folder.
    QTest::addColumn<QStringList>("entries"); // entry n-1 is COMn; empty for none
    QTest::addColumn<PortFault>("fault");
    QTest::addColumn<QStringList>("lines"); // a piece of each line, one line a port
    QTest::newRow("no port at all") << QStringList{} << PortFault::NoSuchPort
                                    << QStringList{"没有可用的串口"};
    QTest::newRow("ports that open stay silent")
        << QStringList{"pty", "pty"} << PortFault::NoAnswer
        << QStringList{"COM1（%1）已打开，但读卡器对握手 02 没有应答",
                       "COM2（%2）已打开，但读卡器对握手 02 没有应答"};
    // COM2 has no entry and gets no line of its own. The fault of the whole search is COM3's,
    // although COM1 comes first: the cause with something to repair wins over silence.
    QTest::newRow("an entry that leads nowhere beats silence")
        << QStringList{"pty", "", "gone"} << PortFault::DanglingEntry
        << QStringList{"COM1（%1）已打开", "COM3 条目"};
    // What holds the other end of a line that opened and was probed is the device, not a rival.
    QTest::newRow("a port that opened is never held")
        << QStringList{"pty", "held"} << PortFault::NoAnswer
        << QStringList{"COM1（%1）已打开", "COM2（%2）已打开，但读卡器对握手 02 没有应答"};
    QTest::newRow("every unusable entry is named")
        << QStringList{"", "gone", "null", "folder"} << PortFault::DanglingEntry
        << QStringList{"COM2 条目", "COM3（/dev/null）不接受串口参数",
                       "COM4（%4）是一个文件夹，不是串口设备"};
}

void TestPortDoctor::searchWithoutWriterNamesTheMostTellingCause()
{
    QFETCH(QStringList, entries);
    QFETCH(PortFault, fault);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString programDir = dir.path() + '/';
    const QString proc = dir.filePath("proc");
    QVERIFY(QDir().mkpath(proc));
    // Keeps the pairs until the test ends, so the pseudo-terminals still exist when the search is
    // explained.
    std::vector<std::unique_ptr<PtyPair>> ptys;
    QList<PortAttempt> attempts;
    QStringList targets;
    for (int i = 0; i < entries.size(); ++i) {
        const int n = i + 1;
        const QString entry = programDir + QString("COM%1").arg(n);
        QString target;
        if (entries.at(i) == "pty" || entries.at(i) == "held") {
            ptys.push_back(std::make_unique<PtyPair>());
            target = ptys.back()->slavePath();
        } else if (entries.at(i) == "gone") {
            target = programDir + "unplugged";
        } else if (entries.at(i) == "null") {
            target = "/dev/null";
        } else if (entries.at(i) == "folder") {
            target = programDir + "folder";
            QVERIFY(QDir().mkpath(target));
        }
        // Appended for a missing entry too, as an empty string, so that target n-1 stays with COMn
        // and the placeholders below match the port numbers.
        targets << target;
        if (!target.isEmpty())
            QVERIFY(QFile::link(target, entry));
        if (entries.at(i) == "held") {
            writeFile(proc + "/812/comm", "ModemManager\n");
            QVERIFY(QDir().mkpath(proc + "/812/fd"));
            QVERIFY(QFile::link(target, proc + "/812/fd/9"));
        }
        // As the search leaves them: a pseudo-terminal opens and its probe goes unanswered.
        if (entries.at(i) == "pty" || entries.at(i) == "held")
            attempts.append(PortAttempt{n, std::nullopt, target, {}});
        else
            attempts.append(PortAttempt{n, failToOpen(n, PortMap(programDir, {})), {}, {}});
    }
    DiagnosisSources sources;
    sources.procRoot = proc;
    sources.lockDirs = {dir.filePath("lock")};

    ConnectResult search;
    search.attempts = attempts;
    // Port number 0 asks for the report of the automatic search, as the expected opening words
    // about COM1–COM12 show.
    const OpenFailureReason reason = openFailureReason(0, ProgramFolders{programDir, {}}, search, sources);

    QCOMPARE(reason.fault, fault);
    const QString text = openFailureText(reason);
    QVERIFY2(text.startsWith("自动搜索 COM1–COM12 没有找到读卡器："), qPrintable(text));
    QVERIFY2(!text.contains("ModemManager"), qPrintable(text));
    const QStringList told = text.split('\n');
    // A single cause shares the line of the introduction. Several get a line each below it, so two
    // expected pieces make three lines, and piece i is looked for in line i+1.
    QCOMPARE(told.size(), lines.size() == 1 ? 1 : lines.size() + 1);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        for (int t = 0; t < targets.size(); ++t)
            line.replace(QString("%%1").arg(t + 1), targets.at(t));
        QVERIFY2(told.at(lines.size() == 1 ? 0 : i + 1).contains(line), qPrintable(text));
    }
}

void TestPortDoctor::silentOrWrongProbeAnswerIsToldApart_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("told");
    QTest::newRow("silence") << QByteArray() << "对握手 02 没有应答";
    // The length is given explicitly, so the reply is exactly these bytes. They appear in the text
    // as two-digit hex, separated by spaces: 15 here, 06 06 in the next row.
    QTest::newRow("NAK") << QByteArray("\x15", 1) << "对握手 02 应答了 15 而不是 06";
    QTest::newRow("two ACKs") << QByteArray("\x06\x06", 2) << "应答了 06 06 而不是 06";
}

void TestPortDoctor::silentOrWrongProbeAnswerIsToldApart()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, told);
    const PortDiagnosis diagnosis = diagnoseNoAnswer(5, "/dev/ttyUSB0", reply);
    QCOMPARE(diagnosis.fault, PortFault::NoAnswer);
    const QString text = portDiagnosisText(diagnosis);
    QVERIFY2(text.startsWith("COM5（/dev/ttyUSB0）已打开"), qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
}

void TestPortDoctor::adapterFactsComeFromSysAndById()
{
    // The layout the kernel gives an FTDI adapter: the tty's device is the usb-serial port,
    // below the USB interface, below the USB device that carries the numbers.
    QTemporaryDir root;
    const QString sys = root.filePath("sys");
    const QString usbDevice = sys + "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    const QString port = usbDevice + "/1-2:1.0/ttyUSB0";
    writeFile(usbDevice + "/idVendor", "0403\n");
    writeFile(usbDevice + "/idProduct", "6001\n");
    writeFile(usbDevice + "/product", "FT232R USB UART\n");
    // The interface folder lies between the port and the USB device and has no idVendor. The
    // search has to climb on from 1-2:1.0 to 1-2 to find the numbers.
    writeFile(usbDevice + "/1-2:1.0/bInterfaceClass", "ff\n");
    QVERIFY(QDir().mkpath(port));
    QVERIFY(QDir().mkpath(sys + "/bus/usb-serial/drivers/ftdi_sio"));
    QVERIFY(QFile::link(sys + "/bus/usb-serial/drivers/ftdi_sio", port + "/driver"));
    QVERIFY(QDir().mkpath(sys + "/class/tty/ttyUSB0"));
    QVERIFY(QFile::link(port, sys + "/class/tty/ttyUSB0/device"));
    const QString devNode = root.filePath("dev/ttyUSB0");
    // An ordinary empty file stands in for the device node; the facts are found by its name and by
    // the links that lead to it.
    writeFile(devNode, {});
    const QString byIdDir = root.filePath("dev/serial/by-id");
    QVERIFY(QDir().mkpath(byIdDir));
    // A link to another device, whose target does not exist, has to be passed over in favour of
    // the one that leads to devNode.
    QVERIFY(QFile::link(root.filePath("dev/ttyS4"), byIdDir + "/pci-other"));
    QVERIFY(QFile::link(devNode, byIdDir + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));

    const AdapterFacts facts = adapterFacts(devNode, sys, byIdDir);
    QCOMPARE(facts.byId, byIdDir + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // Joined from the two files with their line ends removed: "0403\n" and "6001\n" become
    // 0403:6001. The driver's name is the last part of the path its link leads to.
    QCOMPARE(facts.usbId, QString("0403:6001"));
    QCOMPARE(facts.product, QString("FT232R USB UART"));
    QCOMPARE(facts.driver, QString("ftdi_sio"));

    // A port without a USB device above it has a driver but no USB numbers.
    QVERIFY(QDir().mkpath(sys + "/devices/platform/serial8250/tty/ttyS4"));
    QVERIFY(QDir().mkpath(sys + "/class/tty/ttyS4"));
    QVERIFY(QFile::link(sys + "/devices/platform/serial8250/tty/ttyS4", sys + "/class/tty/ttyS4/device"));
    const AdapterFacts plain = adapterFacts(root.filePath("dev/ttyS4"), sys, byIdDir);
    QVERIFY(plain.usbId.isEmpty());
    QVERIFY(plain.product.isEmpty());
    QVERIFY(plain.byId.isEmpty()); // its link target does not exist
}

void TestPortDoctor::fifoWhereAFactIsReadIsPassedOver_data()
{
    // Anyone may make /tmp/LCK..<device>; /proc and /sys hold no FIFOs, but are read alike.
    QTest::addColumn<QString>("fifo"); // under the test's root, as the sources see it
    QTest::addColumn<QString>("holderName");
    QTest::addColumn<QString>("product");
    QTest::newRow("lock file") << "lock/LCK..%PTS"
                               << "minicom"
                               << "FT232R USB UART";
    // The column for the blocked fact is empty and the other keeps its value: a FIFO costs the one
    // fact it stands for, not the rest of the listing.
    QTest::newRow("holder's name under /proc") << "proc/812/comm"
                                               << ""
                                               << "FT232R USB UART";
    QTest::newRow("adapter's product under /sys") << "sys/devices/usb1/1-2/product"
                                                  << "minicom"
                                                  << "";
}

// A listed port that is held is diagnosed as its opening would be, so both the listing and the
// diagnosis read the lock file, the holder's name and the adapter's facts.
void TestPortDoctor::fifoWhereAFactIsReadIsPassedOver()
{
    QFETCH(QString, fifo);
    QFETCH(QString, holderName);
    QFETCH(QString, product);
    PtyPair device;
    QTemporaryDir root;
    const QString programDir = root.path() + '/';
    QVERIFY(QFile::link(device.slavePath(), programDir + "COM1"));
    const QString pts = device.slavePath().mid(5).replace('/', '_');
    const QString proc = root.filePath("proc");
    writeFile(proc + "/812/comm", "minicom\n");
    QVERIFY(QDir().mkpath(proc + "/812/fd"));
    QVERIFY(QFile::link(device.slavePath(), proc + "/812/fd/7"));
    const QString usbDevice = root.filePath("sys/devices/usb1/1-2");
    // For /dev/pts/7 this is just 7, the name used under class/tty, while the lock file's name is
    // made from pts_7.
    const QString ttyName = QFileInfo(device.slavePath()).fileName();
    writeFile(usbDevice + "/idVendor", "0403\n");
    writeFile(usbDevice + "/idProduct", "6001\n");
    writeFile(usbDevice + "/product", "FT232R USB UART\n");
    QVERIFY(QDir().mkpath(usbDevice + "/1-2:1.0/" + ttyName));
    QVERIFY(QDir().mkpath(root.filePath("sys/class/tty/" + ttyName)));
    QVERIFY(QFile::link(usbDevice + "/1-2:1.0/" + ttyName,
                        root.filePath("sys/class/tty/" + ttyName + "/device")));
    QVERIFY(QDir().mkpath(root.filePath("lock")));
    const QString fifoPath = root.filePath(QString(fifo).replace("%PTS", pts));
    // A FIFO cannot be made where a file already exists, so the ordinary one written above goes
    // first. In the lock row there is nothing to remove, and the result is not checked.
    QFile::remove(fifoPath);
    QVERIFY(makeFifo(fifoPath));
    ListingSources listing;
    listing.sysRoot = root.filePath("sys");
    listing.byIdDir = root.filePath("by-id");
    listing.procRoot = proc;
    listing.lockDirs = {root.filePath("lock")};
    DiagnosisSources sources;
    sources.procRoot = proc;
    sources.lockDirs = listing.lockDirs;

    QList<PortListingEntry> ports;
    std::optional<PortDiagnosis> diagnosis;
    // Both steps run on the other thread and write to the locals above by reference. That is sound
    // because endsWithin returns only after the work has ended, so the results are complete when
    // read below.
    QVERIFY2(
        endsWithin(std::chrono::seconds(5), fifoPath,
                   [&] {
                       ports = surveyPorts(PortMap(programDir, {}), {}, listing);
                       diagnosis = diagnoseListedPort(ports.at(0), ProgramFolders{programDir, {}}, sources);
                   }),
        "waited on a FIFO");

    const PortListingEntry com1 = ports.at(0);
    // Process 812 is found in all rows, since its descriptor link is never the FIFO. An unreadable
    // name leaves the holder listed with its pid and an empty name.
    QCOMPARE(com1.heldBy.size(), 1);
    QCOMPARE(com1.heldBy.first().pid, 812);
    QCOMPARE(com1.heldBy.first().name, holderName);
    QCOMPARE(com1.adapter.usbId, QString("0403:6001"));
    QCOMPARE(com1.adapter.product, product);
    // What a FIFO planted as the lock names is nobody.
    QVERIFY(diagnosis);
    // The fault comes from the descriptors and not from the lock, which would have given
    // LockedByProcess.
    QCOMPARE(diagnosis->fault, PortFault::HeldByProcess);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestPortDoctor)
#include "tst_portdoctor.moc"
