// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/deviceholders.h"
#include "system/fileaccess.h"
#include "system/pseudoterminal.h"
#include "system/testing/childprocess.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// Who the lock file names.
enum class Named
{
    Nobody,       // an empty file
    EndedProcess, // a process that has ended
    OtherProgram, // a live process of another program than the file names
    Holder,       // the program the file names, with the device open
    IdleNamesake, // the program the file names, without the device open
    OtherMachine, // a number on another host, which cannot be looked at from here
};

void setAge(const QString& file, int ageMs)
{
    QFile stamp(file);
    QVERIFY(stamp.open(QIODevice::ReadWrite));
    QVERIFY(
        stamp.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
}

} // namespace

Q_DECLARE_METATYPE(Named)
Q_DECLARE_METATYPE(LockHolder)

class TestPortLockFiles : public QObject
{
    Q_OBJECT

private slots:
    void staleLockIsRemoved_data();
    void staleLockIsRemoved();
    void staleLockThisUserMayNotRemoveIsTold();

private:
    // A process that lives for the test: `sleep`, with the line as its input when it is to hold it.
    qint64 startSleep(QProcess& process, const QString& input);
};

qint64 TestPortLockFiles::startSleep(QProcess& process, const QString& input)
{
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    return process.waitForStarted() ? process.processId() : 0;
}

void TestPortLockFiles::staleLockIsRemoved_data()
{
    QTest::addColumn<Named>("named");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("lockedByAnother");
    QTest::addColumn<std::optional<LockHolder>>("judged");
    QTest::addColumn<bool>("removed");

    using L = std::optional<LockHolder>;
    QTest::newRow("empty, old, nobody's: its maker died before naming itself")
        << Named::Nobody << 5000 << false << L() << true;
    QTest::newRow("empty and new: its maker may be writing it")
        << Named::Nobody << 0 << false << L() << false;
    QTest::newRow("empty and old but locked: its maker is alive")
        << Named::Nobody << 5000 << true << L() << false;
    QTest::newRow("its process has ended")
        << Named::EndedProcess << 0 << false << L(LockHolder::Gone) << true;
    QTest::newRow("its number is another program's now")
        << Named::OtherProgram << 0 << false << L(LockHolder::Replaced) << true;
    QTest::newRow("its program holds the device")
        << Named::Holder << 60000 << false << L(LockHolder::Running) << false;
    QTest::newRow("its program, young, the device not open yet")
        << Named::IdleNamesake << 0 << false << L(LockHolder::Running) << false;
    QTest::newRow("its program, old, without the device: the number came round again")
        << Named::IdleNamesake << 60000 << false << L(LockHolder::Replaced) << true;
    QTest::newRow("stale but locked: a live maker holds it after all")
        << Named::EndedProcess << 0 << true << L(LockHolder::Gone) << false;
    QTest::newRow("another machine's")
        << Named::OtherMachine << 60000 << false << L(LockHolder::Running) << false;
}

// A lock counts only while its program lives and is the one it names; only what holds the port
// for nobody is removed.
void TestPortLockFiles::staleLockIsRemoved()
{
    QFETCH(Named, named);
    QFETCH(int, ageMs);
    QFETCH(bool, lockedByAnother);
    QFETCH(std::optional<LockHolder>, judged);
    QFETCH(bool, removed);

    PseudoTerminal line;
    QVERIFY(line.isValid());
    const QString device = line.serialEnd();
    const QTemporaryDir locks;
    const QTemporaryDir others; // a folder QSerialPort would look in first, without the file
    const QString file = locks.filePath("LCK.." + device.mid(5).replace('/', '_'));

    QProcess process;
    qint64 pid = 0;
    QString host = QSysInfo::machineHostName();
    QString program = QStringLiteral("sleep");
    switch (named) {
    case Named::Nobody:
        break;
    case Named::EndedProcess:
        pid = startSleep(process, {});
        process.kill();
        QVERIFY(process.waitForFinished());
        break;
    case Named::OtherProgram:
        pid = startSleep(process, {});
        program = QStringLiteral("vorquell-write-card");
        break;
    case Named::Holder:
        pid = startSleep(process, device);
        break;
    case Named::IdleNamesake:
        pid = startSleep(process, {});
        break;
    case Named::OtherMachine:
        pid = QCoreApplication::applicationPid();
        host = QStringLiteral("elsewhere-%1").arg(pid);
        break;
    }
    const QByteArray content = named == Named::Nobody
                                   ? QByteArray()
                                   : QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(program, host).toUtf8();
    writeFile(file, content);
    setAge(file, ageMs);
    const Result<OpenedFile, FileError> held = openRegularFile(file, {});
    QVERIFY(held.ok());
    std::optional<FileLock> holder;
    if (lockedByAnother) {
        Result<std::optional<FileLock>, FileError> taken = tryLockFile(held->handle);
        QVERIFY(taken.ok() && taken->has_value());
        holder.emplace(std::move(*taken.value()));
    }

    const std::optional<PortLock> lock = portLock(device, {others.path(), locks.path()});
    QCOMPARE(lock.has_value(), judged.has_value());
    if (lock) {
        QCOMPARE(lock->file, file);
        QCOMPARE(lock->process.pid, pid);
        QCOMPARE(lock->holder, *judged);
    }
    QCOMPARE(removeStalePortLocks(device, {others.path(), locks.path()}).has_value(), false);
    QCOMPARE(QFile::exists(file), !removed);
    process.kill();
    process.waitForFinished();
}

// Root's lock in a folder others may not clear stays, and is handed back so the refusal can name it.
void TestPortLockFiles::staleLockThisUserMayNotRemoveIsTold()
{
    if (isRoot())
        QSKIP("root may remove any lock file; an unprivileged run of this test shows the refusal");
    const QTemporaryDir locks;
    const QString file = writeFile(locks.filePath("LCK..pts_77"), "999999999\nForm_Com_Prg\n");
    QVERIFY(QFile::setPermissions(locks.path(), QFile::ReadOwner | QFile::ExeOwner));

    const std::optional<PortLock> staying = removeStalePortLocks("/dev/pts/77", {locks.path()});
    QFile::setPermissions(locks.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(staying.has_value());
    QCOMPARE(staying->file, file);
    QCOMPARE(staying->holder, LockHolder::Gone);
    QCOMPARE(staying->removable, false);
    QCOMPARE(staying->program, QStringLiteral("Form_Com_Prg"));
    QVERIFY(QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestPortLockFiles)
#include "tst_portlockfiles.moc"
