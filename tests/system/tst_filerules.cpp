// SPDX-License-Identifier: GPL-3.0-or-later
// The file rules the log and the record stand on, as every system must keep them: run on Linux
// and, as a Windows program, under Wine.
#include "system/fileaccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// QVERIFY and QCOMPARE leave only the function they stand in, so a failure here marks the test
// failed but does not stop the test that called. WriteOnly empties a file that already exists, and
// the QFile closes at the end of the scope, so the bytes have left its buffer before the caller
// opens the path again.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The tests need an open file to go on, and there is no empty OpenedFile to hand back, so a
// failure ends the whole program through qFatal with the fault number and the system's text. A
// test that expects a refusal calls openRegularFile itself.
OpenedFile opened(const QString& path, FileAccess access)
{
    Result<OpenedFile, FileError> file = openRegularFile(path, {access, false, -1});
    if (!file.ok())
        qFatal("cannot open %s: fault %d, %s", qPrintable(path), int(file.fault().fault),
               qPrintable(file.fault().error.text()));
    return std::move(file).value();
}

} // namespace

class TestFileRules : public QObject
{
    Q_OBJECT

private slots:
    void openingTellsWhatStoodAtTheName_data();
    void openingTellsWhatStoodAtTheName();
    void writesLandAtTheEndAndCutsHold();
    void aLockKeepsOutOnlyOtherLockers();
    void aRemovedFileHasNoNameWhileStillOpen();
    void anOwnerOnlyFileIsClosedToOthers();
};

void TestFileRules::openingTellsWhatStoodAtTheName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FileAccess>("access");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<FileFault>("fault");
    // Where opening succeeds, the fault column is only a filler: the test reads it when `opens` is
    // false.
    QTest::newRow("file, read") << "file" << FileAccess::Read << true << FileFault::System;
    QTest::newRow("file, made anew") << "file" << FileAccess::CreateExclusive << false << FileFault::Exists;
    QTest::newRow("nothing, read") << "missing" << FileAccess::Read << false << FileFault::Missing;
    QTest::newRow("nothing, appended") << "missing" << FileAccess::Append << true << FileFault::System;
    QTest::newRow("nothing, made anew")
        << "missing" << FileAccess::CreateExclusive << true << FileFault::System;
    // Append makes a missing file, as the row above shows, but not a missing folder: "gone" is
    // never created, so the answer is Missing again.
    QTest::newRow("in a missing folder") << "no folder" << FileAccess::Append << false << FileFault::Missing;
    // The same folder gives two answers: reading tells that it is a directory, while exclusive
    // creation tells only that the name is taken.
    QTest::newRow("folder, read") << "folder" << FileAccess::Read << false << FileFault::Directory;
    QTest::newRow("folder, made anew")
        << "folder" << FileAccess::CreateExclusive << false << FileFault::Exists;
}

void TestFileRules::openingTellsWhatStoodAtTheName()
{
    QFETCH(QString, kind);
    QFETCH(FileAccess, access);
    QFETCH(bool, opens);
    QFETCH(FileFault, fault);
    QTemporaryDir dir;
    QString path = dir.filePath("name");
    if (kind == "file")
        writeFile(path, "row\n");
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "no folder")
        path = dir.filePath("gone/name");

    // The result is kept whole instead of going through opened(), which would end the program on
    // the refusals that half of these rows expect.
    const Result<OpenedFile, FileError> file = openRegularFile(path, {access, false, -1});
    QCOMPARE(file.ok(), opens);
    // A result holds either a fault or a file, so each side is asked only after ok() is known. The
    // size 4 is "row\n"; a file made by the opening itself has 0.
    if (!opens)
        QCOMPARE(file.fault().fault, fault);
    else
        QCOMPARE(file->status.size, qint64(kind == "file" ? 4 : 0));
}

void TestFileRules::writesLandAtTheEndAndCutsHold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log");
    writeFile(path, "first\n");
    const OpenedFile file = opened(path, FileAccess::ReadAppend);
    // Reading moves the position to the start; the write must still go to the end.
    QCOMPARE(readAt(file.handle, 0, 3).value(), QByteArray("fir"));
    QVERIFY(writeAll(file.handle, "second\n").ok());
    QVERIFY(syncData(file.handle).ok());
    // Asking for 100 bytes of a 13-byte file gives the 13 that are there: a short read at the end
    // is no fault.
    QCOMPARE(readAt(file.handle, 0, 100).value(), QByteArray("first\nsecond\n"));
    // A torn row is cut back to the last whole one, and the next write follows it.
    QVERIFY(truncateFile(file.handle, 6).ok());
    // The cut at 6 keeps just "first\n". Had the write gone to the old end at 13, a gap would
    // stand between the rows and the size below would be 19 instead of 6 + 6 = 12.
    QVERIFY(writeAll(file.handle, "third\n").ok());
    QCOMPARE(readAt(file.handle, 0, 100).value(), QByteArray("first\nthird\n"));
    QCOMPARE(fileStatus(file.handle)->size, qint64(12));
    QVERIFY(syncFolder(dir.path()).ok());
}

void TestFileRules::aLockKeepsOutOnlyOtherLockers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("record");
    writeFile(path, "row\n");
    // Two separate openings of one file stand in for two programs, so the lock has to work between
    // handles and not merely between processes.
    const OpenedFile holder = opened(path, FileAccess::ReadAppend);
    const OpenedFile other = opened(path, FileAccess::ReadAppend);
    {
        // The lock lives as long as `held`; the closing brace of this block releases it, which the
        // attempt after the block relies on.
        const Result<FileLock, FileError> held = lockFile(holder.handle);
        QVERIFY(held.ok());
        const Result<std::optional<FileLock>, FileError> second = tryLockFile(other.handle);
        QVERIFY(second.ok());
        // A lock held elsewhere is an ordinary answer, not a fault: the result is ok and the
        // optional inside it is empty.
        QVERIFY(!second->has_value());
        // A reader that does not lock still reads the record, and its holder still writes it.
        QCOMPARE(readAt(other.handle, 0, 100).value(), QByteArray("row\n"));
        QVERIFY(writeAll(holder.handle, "next\n").ok());
        QCOMPARE(readAt(other.handle, 0, 100).value(), QByteArray("row\nnext\n"));
    }
    const Result<std::optional<FileLock>, FileError> after = tryLockFile(other.handle);
    QVERIFY(after.ok());
    QVERIFY(after->has_value());
}

void TestFileRules::aRemovedFileHasNoNameWhileStillOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log");
    OpenedFile file = opened(path, FileAccess::CreateExclusive);
    // The status taken at the opening counts the names that lead to the file: one now, none once
    // it is removed.
    QCOMPARE(file.status.names, qint64(1));
    QVERIFY(removeFile(path).ok());
    // Wine 8.0 tells no pending removal of an open file (FileStandardInformation), as Windows
    // and Linux do: there the log's writer cannot see that its file was removed.
    if (!qEnvironmentVariableIsSet("VORQUELL_UNDER_WINE"))
        QCOMPARE(fileStatus(file.handle)->names, qint64(0));
    // Closed before the second removal, since Windows may keep a removed file's name until its
    // last handle is gone, and the answer would then not be Missing.
    file.handle.close();
    const Result<void, FileError> again = removeFile(path);
    QVERIFY(!again.ok());
    QCOMPARE(again.fault().fault, FileFault::Missing);
}

void TestFileRules::anOwnerOnlyFileIsClosedToOthers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.ini");
    const OpenedFile file = opened(path, FileAccess::CreateExclusive);
    QVERIFY(file.status.ownedByCurrentUser);
    QVERIFY(makeOwnerOnly(file.handle).ok());
    // Asked anew from the handle, because file.status still tells how things stood when the file
    // was opened, before makeOwnerOnly.
    const Result<FileStatus, FileError> status = fileStatus(file.handle);
    QVERIFY(status.ok());
    QVERIFY(!status->openToOthers);
    QVERIFY(status->ownedByCurrentUser);
}

QTEST_GUILESS_MAIN(TestFileRules)
#include "tst_filerules.moc"
