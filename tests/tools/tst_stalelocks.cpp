// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/childprocess.h"
#include "tests/support/ptypair.h"
#include "tests/tools/writecardrig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSysInfo>
#include <csignal>

using namespace Vorquell;

// What a dead program leaves on a real line, met by the headless writer as the operator runs it:
// its serial-port lock file, and the line still shut to everyone else.
class TestStaleLocks : public QObject
{
    Q_OBJECT

private slots:
    void lockOfAProgramThatIsGoneHoldsNothing_data();
    void lockOfAProgramThatIsGoneHoldsNothing();
    void lineOfAKilledWriterOpensAgainForAnOrdinaryUser();
};

void TestStaleLocks::lockOfAProgramThatIsGoneHoldsNothing_data()
{
    QTest::addColumn<bool>("ended");      // else its number is another program's now
    QTest::addColumn<bool>("othersLock"); // root's lock, met by an ordinary user
    QTest::newRow("ended, this user's lock") << true << false;
    QTest::newRow("number reused, this user's lock") << false << false;
    QTest::newRow("ended, root's lock") << true << true;
    QTest::newRow("number reused, root's lock") << false << true;
}

// The listing names no holder; the port opens where the user may remove the lock, and where not,
// the refusal names the file, says its program is gone and gives the command that removes it.
void TestStaleLocks::lockOfAProgramThatIsGoneHoldsNothing()
{
    QFETCH(bool, ended);
    QFETCH(bool, othersLock);
    if (othersLock && !isRoot())
        QSKIP("only root can leave a lock file an ordinary user may not remove; run as root to see it");
    if (othersLock && !unprivilegedCanRun())
        QSKIP("an ordinary user can run nothing on this machine: its root folder is closed to others");

    WriteCardRig rig;
    if (othersLock)
        QVERIFY(rig.runUnprivileged());
    QVERIFY(rig.startSimulator());
    const QString lock = serialPortLockFile(rig.simulatorDevice());
    QVERIFY(!lock.isEmpty());
    const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock); });

    QProcess other; // a program that now has the number the lock names
    other.start("sleep", {"30"});
    QVERIFY(other.waitForStarted());
    const qint64 pid = other.processId();
    if (ended) {
        other.kill();
        QVERIFY(other.waitForFinished());
    }
    writeFile(
        lock,
        QStringLiteral("%1\nvorquell-write-card\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());

    QVERIFY(rig.run({"--list-ports", "--json"}));
    const QJsonObject com1 = QJsonDocument::fromJson(rig.out.section('\n', 0, 0).toUtf8()).object();
    QCOMPARE(com1.value("device").toString(), rig.simulatorDevice());
    QCOMPARE(com1.value("heldBy").toArray(), QJsonArray());
    const QJsonObject stale = com1.value("staleLock").toObject();
    QCOMPARE(stale.value("file").toString(), lock);
    QCOMPARE(stale.value("pid").toInteger(), pid);
    QCOMPARE(stale.value("removable").toBool(), !othersLock);

    QVERIFY(rig.run({"--profile", rig.profile, "--port", "1", "--no-prompt"}));
    if (!othersLock) {
        QVERIFY2(rig.process.exitCode() == 0, qPrintable(rig.err));
        QVERIFY(!QFile::exists(lock));
    } else {
        QCOMPARE(rig.process.exitCode(), 3);
        QVERIFY2(rig.err.contains("sudo rm " + lock) && rig.err.contains(lock + " 是已经结束的程序"),
                 qPrintable(rig.err));
        QVERIFY(QFile::exists(lock));
    }
    other.kill();
    other.waitForFinished();
}

// A writer killed with the line open never gives up its exclusive hold; root passes anyway, an
// ordinary user's next run must too.
void TestStaleLocks::lineOfAKilledWriterOpensAgainForAnOrdinaryUser()
{
    if (!unprivilegedCanRun())
        QSKIP("an ordinary user can run nothing on this machine: its root folder is closed to others");
    WriteCardRig rig;
    QVERIFY(rig.runUnprivileged());
    QVERIFY(rig.startSimulator());
    const QString lock = serialPortLockFile(rig.simulatorDevice());
    const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock); });

    // Killed where it waits for the operator's Enter: connected, the line its own.
    PtyPair terminal;
    QVERIFY(terminal.isValid());
    rig.process.setStandardInputFile(terminal.slavePath());
    rig.start({"--profile", rig.profile, "--port", "1", "--count", "2"});
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += rig.process.readAllStandardError()).contains("card 1 of 2"), 10000);
    const qint64 killed = rig.process.processId();
    QVERIFY(sendSignal(killed, SIGKILL));
    QVERIFY(rig.finish());
    // As soon as the simulator has run, the line is free again: as an operator starts it again.
    QVERIFY(rig.simulatorSaid("line released"));

    rig.process.setStandardInputFile(QProcess::nullDevice());
    QVERIFY(rig.run({"--profile", rig.profile, "--port", "1", "--no-prompt"}));
    QVERIFY2(rig.process.exitCode() == 0, qPrintable(rig.err));
}

QTEST_GUILESS_MAIN(TestStaleLocks)
#include "tst_stalelocks.moc"
