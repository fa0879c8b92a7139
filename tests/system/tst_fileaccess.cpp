// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"
#include "system/testing/descriptors.h"
#include "system/testing/filenodes.h"
#include "system/testing/resourcelimits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace Vorquell;

namespace {

// Checks the file access functions on real files, links, FIFOs, devices and kernel files. For the
// opening and creating tables, placeAtName() makes the kind a row names, the test opens that path,
// and faultOf() turns the outcome into an optional fault to compare with the row's, none meaning
// that it opened. The other tests force a condition instead, such as interrupting signals, a file
// size limit or a second holder of a lock. Contents are read back through QFile, apart from the
// functions under test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An unreadable file gives the same empty array as an empty one, so comparing with expected bytes
// also fails when the file is gone.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts what the table's kind names at the name a test opens; the path to open, empty when it could
// not be made. A link's or FIFO's target is "target" beside it.
QString placeAtName(const QString& kind, const QTemporaryDir& dir, const QByteArray& contents)
{
    const QString target = dir.filePath("target");
    const QString path = dir.filePath("name");
    // Stays true for a kind without a branch: "missing" makes nothing and gets back a free name in
    // an existing folder.
    bool made = true;
    if (kind == "file") {
        writeFile(path, contents);
    } else if (kind == "link") {
        writeFile(target, contents);
        made = QFile::link(target, path);
    } else if (kind == "dangling") {
        // The target is deliberately not made, so a test can tell whether opening the link created
        // it.
        made = QFile::link(target, path);
    } else if (kind == "fifo") {
        made = makeFifo(path);
    } else if (kind == "link to fifo") {
        made = makeFifo(target) && QFile::link(target, path);
    } else if (kind == "directory") {
        made = QDir().mkdir(path);
    } else if (kind == "device") {
        return "/dev/null";
    } else if (kind == "no folder") {
        // The folder "gone" is never made, so even a creating open has nowhere to put the file.
        return dir.filePath("gone/name");
    }
    return made ? path : QString();
}

// What an opening comes to: none when it opens.
const std::optional<FileFault> Opened;

// Gives the fault the exact type of the table's column, since Qt Test checks each streamed value's
// type against the one given to addColumn().
std::optional<FileFault> refusedAs(FileFault fault)
{
    return fault;
}

template <typename T> std::optional<FileFault> faultOf(const Result<T, FileError>& result)
{
    return result.ok() ? std::nullopt : std::optional(result.fault().fault);
}

} // namespace

// Lets addColumn() and QFETCH carry this type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<Vorquell::FileFault>)

class TestFileAccess : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row.
    void openingTakesOnlyARegularFile_data();
    void openingTakesOnlyARegularFile();
    void creatingExclusivelyTakesOnlyAFreeName_data();
    void creatingExclusivelyTakesOnlyAFreeName();
    void readingStopsAtTheLimit();
    void writeAllGoesOnAfterInterruptingSignals();
    void writeAllTellsHowMuchWentOutBeforeTheFileWasFull();
    void lockKeepsOthersOutUntilReleased();
    void kernelFileSystemsAreTold();
    void syncingTakesOnlyWhatCanBeSynced_data();
    void syncingTakesOnlyWhatCanBeSynced();
    void removingTakesTheNameNotTheLinkTarget();
};

void TestFileAccess::openingTakesOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("followLinks");
    // -1 sets no bound: the ten-byte file opens with it.
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<std::optional<FileFault>>("fault");

    QTest::newRow("regular file") << "file" << false << false << qint64(-1) << Opened;
    QTest::newRow("regular file to append to") << "file" << true << false << qint64(-1) << Opened;
    // The file holds ten bytes, so a bound of 10 admits it, while 9 in the next row refuses it.
    QTest::newRow("as large as the bound") << "file" << false << false << qint64(10) << Opened;
    QTest::newRow("one byte over the bound")
        << "file" << false << false << qint64(9) << refusedAs(FileFault::TooLarge);
    QTest::newRow("missing") << "missing" << false << false << qint64(-1) << refusedAs(FileFault::Missing);
    // Appending creates a missing file, where reading, in the row above, reports it as missing.
    QTest::newRow("missing, to append to: made") << "missing" << true << false << qint64(-1) << Opened;
    QTest::newRow("link") << "link" << false << false << qint64(-1) << refusedAs(FileFault::SymbolicLink);
    QTest::newRow("link, to append to")
        << "link" << true << false << qint64(-1) << refusedAs(FileFault::SymbolicLink);
    QTest::newRow("link, followed") << "link" << false << true << qint64(-1) << Opened;
    // An append that followed this link would create its target; the test also checks that no
    // target appears.
    QTest::newRow("dangling link, to append to")
        << "dangling" << true << false << qint64(-1) << refusedAs(FileFault::SymbolicLink);
    // Following links does not loosen the check on the kind: what the link leads to must be a
    // regular file too.
    QTest::newRow("link to a FIFO, followed")
        << "link to fifo" << false << true << qint64(-1) << refusedAs(FileFault::NotRegular);
    // A plain blocking open for reading would wait here until some process opened the FIFO for
    // writing.
    QTest::newRow("FIFO nobody writes to")
        << "fifo" << false << false << qint64(-1) << refusedAs(FileFault::NotRegular);
    // For writing, a non-blocking open of a FIFO without a reader fails with ENXIO instead of
    // giving a descriptor, yet the fault expected is the same as for reading.
    QTest::newRow("FIFO nobody reads")
        << "fifo" << true << false << qint64(-1) << refusedAs(FileFault::NotRegular);
    QTest::newRow("directory") << "directory" << false << false << qint64(-1)
                               << refusedAs(FileFault::Directory);
    QTest::newRow("directory, to append to")
        << "directory" << true << false << qint64(-1) << refusedAs(FileFault::Directory);
    QTest::newRow("device") << "device" << false << false << qint64(-1) << refusedAs(FileFault::NotRegular);
    QTest::newRow("device, to append to")
        << "device" << true << false << qint64(-1) << refusedAs(FileFault::NotRegular);
}

void TestFileAccess::openingTakesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, append);
    QFETCH(bool, followLinks);
    QFETCH(qint64, maxSize);
    QFETCH(std::optional<FileFault>, fault);

    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    const QByteArray contents = "0123456789";
    const QString path = placeAtName(kind, dir, contents);
    QVERIFY(!path.isEmpty());

    // A FIFO that held the open up would stop the test here.
    const Result<OpenedFile, FileError> file =
        openRegularFile(path, {append ? FileAccess::Append : FileAccess::Read, followLinks, maxSize});
    // Compares two optionals, so a file that opened against expectation fails here just as a wrong
    // fault does.
    QVERIFY(faultOf(file) == fault);
    // The fault must still carry the system's own error, not just its kind. A row that expects
    // none never compares equal to Missing.
    if (fault == FileFault::Missing)
        QCOMPARE(file.fault().error.text(), qt_error_string(ENOENT));
    if (file.ok()) {
        QVERIFY(file->handle.isValid());
        // Waits again from here on, as a file's reads and writes should.
        QVERIFY(!isNonBlocking(file->handle));
        // The size belongs to the opened file, not to a link: the followed link reports the
        // target's 10 bytes, and a file just made by appending reports 0.
        QCOMPARE(file->status.size, qint64(kind == "missing" ? 0 : contents.size()));
        if (append) {
            // The new bytes must land behind the old: "0123456789" becomes "0123456789ab", and a
            // file just made holds only "ab".
            QVERIFY(writeAll(file->handle, "ab").ok());
            QCOMPARE(fileBytes(path), (kind == "missing" ? QByteArray() : contents) + "ab");
        }
    }
    // Whatever a refused link leads to is never made nor changed.
    if (kind == "dangling")
        QVERIFY(!QFileInfo::exists(target));
    // A refused link must leave its target's ten bytes as they were.
    if (kind == "link" && !followLinks)
        QCOMPARE(fileBytes(target), contents);
}

void TestFileAccess::creatingExclusivelyTakesOnlyAFreeName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("followLinks");
    QTest::addColumn<std::optional<FileFault>>("fault");

    QTest::newRow("free name: made") << "missing" << false << Opened;
    QTest::newRow("regular file") << "file" << false << refusedAs(FileFault::Exists);
    QTest::newRow("link to a file") << "link" << false << refusedAs(FileFault::Exists);
    // Exclusive creation takes the link itself as the name in use, so asking to follow links
    // changes nothing, whether the target exists or, as in the next row, does not.
    QTest::newRow("link to a file, links followed") << "link" << true << refusedAs(FileFault::Exists);
    QTest::newRow("dangling link, links followed") << "dangling" << true << refusedAs(FileFault::Exists);
    QTest::newRow("FIFO nobody reads") << "fifo" << false << refusedAs(FileFault::Exists);
    QTest::newRow("directory") << "directory" << false << refusedAs(FileFault::Exists);
    // Missing refers to the folder here; the name itself is free.
    QTest::newRow("in a folder that is gone") << "no folder" << false << refusedAs(FileFault::Missing);
}

void TestFileAccess::creatingExclusivelyTakesOnlyAFreeName()
{
    QFETCH(QString, kind);
    QFETCH(bool, followLinks);
    QFETCH(std::optional<FileFault>, fault);

    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    const QByteArray contents = "0123456789";
    const QString path = placeAtName(kind, dir, contents);
    QVERIFY(!path.isEmpty());

    const Result<OpenedFile, FileError> file =
        openRegularFile(path, {FileAccess::CreateExclusive, followLinks, -1});
    QVERIFY(faultOf(file) == fault);
    // Only the free name gets this far. Its file starts empty, so it holds exactly the two bytes
    // written.
    if (file.ok()) {
        QVERIFY(file->handle.isValid());
        QVERIFY(!isNonBlocking(file->handle));
        QVERIFY(writeAll(file->handle, "ab").ok());
        QCOMPARE(fileBytes(path), QByteArray("ab"));
    }
    // Nothing already there is changed, nor anything a link leads to made.
    if (kind == "file" || kind == "link")
        QCOMPARE(fileBytes(path), contents);
    if (kind == "dangling")
        QVERIFY(!QFileInfo::exists(target));
}

void TestFileAccess::readingStopsAtTheLimit()
{
    // /dev/zero never ends, so only the limit can stop the read. It is opened with
    // openForReading() because openRegularFile() refuses devices.
    const FileHandle endless = openForReading("/dev/zero");
    QVERIFY(endless.isValid());
    // 300,000 is not a multiple of 4096, so a read that only stopped at whole blocks of that size
    // would miss the exact length.
    const Result<QByteArray, FileError> read = readAtMost(endless, 300 * 1000);
    QVERIFY(read.ok());
    QCOMPARE(*read, QByteArray(300 * 1000, '\0'));

    QTemporaryDir dir;
    writeFile(dir.filePath("small"), "small");
    const Result<OpenedFile, FileError> small = openRegularFile(dir.filePath("small"), {});
    QVERIFY(small.ok());
    // The limit of 1 GiB is only an upper bound: the read ends with the file and gives its five
    // bytes.
    QCOMPARE(readAtMost(small->handle, 1 << 30).value(), QByteArray("small"));
}

void TestFileAccess::writeAllGoesOnAfterInterruptingSignals()
{
    // A pipe whose reader is slow keeps every write waiting, and an alarm every millisecond,
    // caught without SA_RESTART, breaks into the waits.
    PipeEnds pipe = makePipe();
    QVERIFY(pipe.readEnd.isValid());
    // Held by pointer so that the alarms can be stopped before the test ends.
    auto alarms = std::make_unique<AlarmEveryMillisecond>();
    QVERIFY(alarms->isRunning());

    // One MiB is far more than a pipe holds by default on Linux, so the writer has to wait for the
    // reader many times.
    QByteArray sent(1024 * 1024, Qt::Uninitialized);
    // The i / 251 term shifts the pattern, which i * 7 alone would repeat every 256 bytes.
    // Positions 0 and 4096 hold 0 and 16, so a lost, doubled or swapped chunk shows.
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7 + i / 251);
    QByteArray received;
    std::thread reader([&] {
        // Signals go to the writing thread only.
        AlarmEveryMillisecond::blockInThisThread();
        constexpr qsizetype Chunk = 4096;
        for (WaitingBytes read = readWaiting(pipe.readEnd, Chunk); !read.ended;
             read = readWaiting(pipe.readEnd, Chunk)) {
            received.append(read.bytes);
            // True once per 64 KiB when chunks arrive full: 16 pauses of 5 ms over the whole MiB,
            // enough to keep the pipe filling up.
            if (received.size() % (64 * 1024) < Chunk)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const Result<void, ShortWrite> result = writeAll(pipe.writeEnd, sent);
    alarms.reset();
    // The reader's loop ends only when the write end is closed; without this, join() would wait
    // for ever.
    pipe.writeEnd.close();
    reader.join();

    // Checked only after the join, because a failing QVERIFY returns at once and destroying a
    // thread still joinable terminates the program.
    QVERIFY(result.ok());
    QVERIFY(received == sent);
}

void TestFileAccess::writeAllTellsHowMuchWentOutBeforeTheFileWasFull()
{
    // A file size limit is a full disk the test can make.
    QTemporaryDir dir;
    const Result<OpenedFile, FileError> file =
        openRegularFile(dir.filePath("full"), {FileAccess::Append, false, -1});
    QVERIFY(file.ok());
    // Declared outside the block so that the outcome outlasts the limit, which is meant for this
    // one write and not for the checks after it.
    std::optional<Result<void, ShortWrite>> result;
    {
        const FileSizeLimit small(1000);
        QVERIFY(small.isSet());
        result.emplace(writeAll(file->handle, QByteArray(3000, 'x')));
    }

    QVERIFY(!result->ok());
    // Of the 3000 bytes the first 1000 fit. The fault must give that count along with the error
    // that stopped the rest.
    QCOMPARE(result->fault().written, qint64(1000));
    QCOMPARE(result->fault().error.error.text(), qt_error_string(EFBIG));
    QCOMPARE(fileBytes(dir.filePath("full")), QByteArray(1000, 'x'));
}

void TestFileAccess::lockKeepsOthersOutUntilReleased()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("locked");
    const Result<OpenedFile, FileError> first = openRegularFile(path, {FileAccess::Append, false, -1});
    // A second open is another holder, as another program's would be.
    const Result<OpenedFile, FileError> second = openRegularFile(path, {FileAccess::Append, false, -1});
    QVERIFY(first.ok() && second.ok());

    std::atomic<bool> secondLocked{false};
    // Starts as the failing value, so the test passes only if the flag was really read while the
    // first lock was held.
    bool lockedMeanwhile = true;
    bool firstLocked = false;
    // Declared outside the block because the join must come after the first lock is released;
    // joining inside would wait on a thread that itself waits for that lock.
    std::thread other;
    {
        const Result<FileLock, FileError> lock = lockFile(first->handle);
        firstLocked = lock.ok();
        other = std::thread([&] {
            const Result<FileLock, FileError> theirs = lockFile(second->handle);
            secondLocked = theirs.ok();
        });
        // Gives the other thread time to reach its lockFile(). If it is slower than this, the
        // check proves less but does not fail wrongly.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lockedMeanwhile = secondLocked;
    }
    other.join();
    QVERIFY(firstLocked);
    QVERIFY2(!lockedMeanwhile, "a second holder got the lock while the first held it");
    QVERIFY(secondLocked);
}

void TestFileAccess::kernelFileSystemsAreTold()
{
    // It calls itself regular, and is opened only by who reads the kernel's attributes.
    const Result<OpenedFile, FileError> status =
        openRegularFile("/proc/self/status", {FileAccess::Read, false, -1, true});
    QVERIFY(status.ok());
    QVERIFY(onKernelFileSystem(status->handle));
    QVERIFY(readRegularFile("/proc/self/status", 64).ok());
    // Any other reader is refused before a read, which in /proc/kmsg would wait for ever.
    for (const char* kernelFile : {"/proc/self/status", "/sys/kernel/uevent_seqnum"}) {
        // Default options leave out the last flag set above, and that flag is what lets a kernel
        // file open. The fault is read only after ok() is found false.
        const Result<OpenedFile, FileError> refused = openRegularFile(kernelFile, {});
        QVERIFY2(!refused.ok() && refused.fault().fault == FileFault::KernelFile, kernelFile);
    }

    QTemporaryDir dir;
    // The counterpart: a file in an ordinary temporary folder must not be taken for a kernel file.
    const Result<OpenedFile, FileError> plain =
        openRegularFile(dir.filePath("plain"), {FileAccess::Append, false, -1});
    QVERIFY(plain.ok());
    QVERIFY(!onKernelFileSystem(plain->handle));
}

void TestFileAccess::syncingTakesOnlyWhatCanBeSynced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("dataError");   // 0: synced
    QTest::addColumn<int>("folderError"); // syncFolder() of the same name; 0: synced

    QTest::newRow("file") << "file" << 0 << ENOTDIR;
    QTest::newRow("folder") << "directory" << 0 << 0;
    // -1 skips the data step, since there is nothing to open; only syncFolder() is tried.
    QTest::newRow("missing") << "no folder" << -1 << ENOENT;
    // The FIFO opens, but syncing it gives EINVAL because it has no storage behind it.
    QTest::newRow("fifo") << "fifo" << EINVAL << ENOTDIR;
}

void TestFileAccess::syncingTakesOnlyWhatCanBeSynced()
{
    QFETCH(QString, kind);
    QFETCH(int, dataError);
    QFETCH(int, folderError);
    QTemporaryDir dir;
    const QString path = placeAtName(kind, dir, "bytes");
    QVERIFY(!path.isEmpty());

    if (dataError >= 0) {
        // An ordinary open of the FIFO would wait for a writer that never comes.
        const FileHandle opened = openWithoutWaiting(path);
        QVERIFY(opened.isValid());
        const Result<void, FileError> synced = syncData(opened);
        // An empty text stands for success on both sides, so one comparison covers both outcomes
        // and a failure shows the two error texts.
        QCOMPARE(synced.ok() ? QString() : synced.fault().error.text(),
                 dataError ? qt_error_string(dataError) : QString());
    }
    const Result<void, FileError> folder = syncFolder(path);
    QCOMPARE(folder.ok() ? QString() : folder.fault().error.text(),
             folderError ? qt_error_string(folderError) : QString());
}

void TestFileAccess::removingTakesTheNameNotTheLinkTarget()
{
    QTemporaryDir dir;
    const QString path = placeAtName("link", dir, "kept");
    QVERIFY(!path.isEmpty());

    QVERIFY(removeFile(path).ok());
    // The name itself must be gone, while the file it led to keeps its bytes.
    QCOMPARE(inspectPath(path).kind, PathKind::Missing);
    QCOMPARE(fileBytes(dir.filePath("target")), QByteArray("kept"));

    // Removing a name already gone is reported as ENOENT, not passed over as success.
    const Result<void, FileError> again = removeFile(path);
    QVERIFY(!again.ok());
    QCOMPARE(again.fault().error.text(), qt_error_string(ENOENT));
}

QTEST_GUILESS_MAIN(TestFileAccess)
#include "tst_fileaccess.moc"
