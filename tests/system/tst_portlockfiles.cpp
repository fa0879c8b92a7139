// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/deviceholders.h"
#include "system/fileaccess.h"
#include "tests/support/testfiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

// Builds a lock file for a pseudo-terminal in a temporary folder and checks whether
// removeAbandonedPortLock deletes it or leaves it. Each data row gives the file's content, its age
// and whether a lock is held on it while the call runs. The test then compares both the returned
// value and the file's presence with the row, so a result that disagrees with the disk fails too.
class TestPortLockFiles : public QObject
{
    Q_OBJECT

private slots:
    void abandonedLockIsRemoved_data();
    void abandonedLockIsRemoved();
};

void TestPortLockFiles::abandonedLockIsRemoved_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("lockedByAnother");
    QTest::addColumn<bool>("removed");

    QTest::newRow("empty, old, nobody's: its maker died before naming itself")
        << QByteArray() << 5000 << false << true;
    QTest::newRow("empty and new: its maker may be writing it") << QByteArray() << 0 << false << false;
    QTest::newRow("empty and old but locked: its maker is alive") << QByteArray() << 5000 << true << false;
    QTest::newRow("naming a process: QSerialPort judges it itself")
        << QByteArray("      4242\nvorquell-write-card\nhost\n") << 5000 << false << false;
}

// Only a lock that no live program can be making is removed; any other is left for QSerialPort
// to judge.
void TestPortLockFiles::abandonedLockIsRemoved()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageMs);
    QFETCH(bool, lockedByAnother);
    QFETCH(bool, removed);

    const QTemporaryDir locks;
    const QTemporaryDir others; // a folder QSerialPort would look in first, without the file
    const QString file = writeFile(locks.filePath("LCK..pts_77"), content);
    // Stays open to the end: the same descriptor sets the age and carries the lock.
    QFile stamp(file);
    QVERIFY(stamp.open(QIODevice::ReadWrite));
    QVERIFY(
        stamp.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
    // Declared outside the branch so that the FileLock object still exists when the removal is
    // tried.
    std::optional<FileLock> holder;
    if (lockedByAnother) {
        Result<std::optional<FileLock>, FileError> held = tryLockFile(int(stamp.handle()));
        QVERIFY(held.ok() && held->has_value());
        holder.emplace(std::move(*held.value()));
    }

    // The name is made from the device path below /dev, its slash turned into an underscore:
    // pts/77 gives LCK..pts_77.
    QCOMPARE(removeAbandonedPortLock("/dev/pts/77", {others.path(), locks.path()}), removed);
    QCOMPARE(QFile::exists(file), !removed);
}

QTEST_GUILESS_MAIN(TestPortLockFiles)
#include "tst_portlockfiles.moc"
