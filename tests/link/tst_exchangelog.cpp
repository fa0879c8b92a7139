// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/exchangelog.h"
#include "link/linkproblem.h"
#include "link/userfolders.h"
#include "system/fileaccess.h"
#include "system/testing/filenodes.h"
#include "system/testing/resourcelimits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// Checks the exchange log and the folders it picks, always against real files in temporary
// folders. A log is set up with a program folder, a start time and perhaps a user's folders, is
// given lines, and then its file is compared byte for byte with the lines it holds in memory. Most
// of the cases put something in the way of that file: another run, a link, a FIFO, a missing
// folder, a full disk. Runs share this one minute, here and in the helper process, so that they
// compete for the name 202612150905.Log.
const QDateTime SharedMinute(QDate(2026, 12, 15), QTime(9, 5));

// A file that is missing or cannot be opened reads as empty. That fails against a list of expected
// lines, but would pass against an empty one, so absence is checked with exists() instead.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes a log file must hold: Latin-1 text with CRLF after every line, the last one included.
QByteArray expectedFile(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toLatin1() + "\r\n";
    return bytes;
}

// Replaces what the file held. QVERIFY leaves only this function: a failure is recorded against
// the running test, but the caller carries on.
void touch(const QString& path, const QByteArray& contents = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

// A program directory with the marker in it.
struct LoggingDir
{
    LoggingDir() { touch(dir.filePath("writelog.txt")); }
    // Ends in a slash because the log's names are made by appending to it.
    QString programDir() const { return dir.path() + '/'; }
    // The minute's first log name, or the one with `suffix` ("_2") before ".Log".
    QString logFile(const QString& suffix = {}) const
    {
        // Cuts the four characters of ".Log" and puts the suffix before them, so "_2" gives
        // 202612150905_2.Log.
        return ExchangeLog::fileNameFor(programDir(), SharedMinute).chopped(4) + suffix + ".Log";
    }
    QTemporaryDir dir;
};

// A second run of the log in its own process: the helper writes `count` lines "<tag><i>";
// with `pause`, it prints its file's name after the first and waits for a line on its input.
QProcess* startWriter(QObject* parent, const QString& programDir, int count, const QString& tag,
                      bool pause = false)
{
    // Owned by the parent, here the test object, so a test that returns early on a failed check
    // leaks nothing. The call does not wait for the program to start; callers wait for its output
    // or its end.
    auto* process = new QProcess(parent);
    QStringList args{programDir, QString::number(count), tag};
    if (pause)
        args << "pause";
    process->start(QStringLiteral(EXCHANGELOG_WRITER), args);
    return process;
}

// A program folder and a user's folders, none of them made yet but the program's.
struct InstalledLayout
{
    // Only the program's folder is made. Tests can therefore tell whether the log created the
    // state folder and its parent itself.
    InstalledLayout() { QDir().mkpath(programDir()); }
    QString programDir() const { return root.filePath("program") + '/'; }
    UserFolders user() const
    {
        // Config and state lie under different parents, so making the config folder for a marker
        // does not bring the state folder's parent into being.
        return {root.filePath("config/Vorquell/"), root.filePath("state/Vorquell/"), {}, {}};
    }
    QTemporaryDir root;
};

// Sets an environment variable for one test (nullptr unsets it) and puts back what was there.
class ScopedVariable
{
public:
    // The old value and the set flag are both read before the body changes anything. The flag is
    // needed because qgetenv() returns an empty array for an unset variable as well as for an
    // empty one, and the two mean different things to the tests.
    ScopedVariable(const char* name, const char* value)
        : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace

// The tests share nothing but the process itself. One that changes the environment, the current
// folder or the file size limit has to put it back, even when a check fails, or the tests after it
// run under the wrong conditions.
class TestExchangeLog : public QObject
{
    Q_OBJECT

private slots:
    void lineFormatAndTimeText();
    void fileNameFromCreationTime();
    void withoutMarkerNothingIsWritten();
    void markerMustBeAFile();
    void fileHoldsExactlyTheRunsLinesAfterEveryLine();
    void aLongRunKeepsItsNewestLinesInMemoryAndEveryLineInItsFile();
    void laterRunsInTheSameMinuteTakeTheNextFreeNames();
    void aNameTakenByAnythingIsPassedOverUntouched_data();
    void aNameTakenByAnythingIsPassedOverUntouched();
    void linesAddedBehindTheLogAreKept();
    void aRunKeepsWritingToItsFileWhereverItIsMoved();
    void aRemovedFileIsMadeAnewButNeverTakenFromAnotherRun();
    void twoProcessesLoggingAtOnceEachKeepAFileOfTheirOwn();
    void failedSavesKeepTheirLinesForTheNextSave_data();
    void failedSavesKeepTheirLinesForTheNextSave();
    void aSaveThatStopsMidLineLeavesNoTornLine();
    void anythingButARegularFileInPlaceOfTheRunsFileIsAFailedSaveThatNeverBlocks_data();
    void anythingButARegularFileInPlaceOfTheRunsFileIsAFailedSaveThatNeverBlocks();
    void markerChoosesTheLogFolder_data();
    void markerChoosesTheLogFolder();
    void stateFolderThatCannotBeMadeIsAFailedSave();
    void installedForEveryUserTheLogGoesToTheUsersStateFolder_data();
    void installedForEveryUserTheLogGoesToTheUsersStateFolder();
    void programFoldersOfACopyAndOfTheInstalledProgram_data();
    void programFoldersOfACopyAndOfTheInstalledProgram();
    void userFoldersFollowTheBaseDirectoryVariables_data();
    void userFoldersFollowTheBaseDirectoryVariables();
    void withoutAUsableBaseThereIsNoUserFolderAndAFault_data();
    void withoutAUsableBaseThereIsNoUserFolderAndAFault();
    void noStateFolderMeansNoLogAndNoFolderMade();
};

void TestExchangeLog::lineFormatAndTimeText()
{
    QTemporaryDir dir;
    ExchangeLog log;
    // No marker is there, so this log writes no file; its lines can still be read from memory.
    log.setUp(dir.path() + '/', SharedMinute);
    const QString time = ExchangeLog::timeText(QDateTime(QDate(2026, 1, 2), QTime(14, 5, 9, 47)));
    QCOMPARE(time, QString("14:05:09 047"));
    QCOMPARE(ExchangeLog::timeText(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0, 0))), QString("00:00:00 000"));
    QVERIFY(log.WriteLogLine("02", "Sendhex ", time).ok());
    QVERIFY(log.WriteLogLine("06", "Recevhex ", "14:05:09 078").ok());
    // The parts are joined as time, semicolon, kind, semicolon, space, data, semicolon. The
    // trailing space in "Sendhex " belongs to the kind and ends up before the second semicolon.
    QCOMPARE(log.lines(), QStringList({"14:05:09 047;Sendhex ; 02;", "14:05:09 078;Recevhex ; 06;"}));
}

void TestExchangeLog::fileNameFromCreationTime()
{
    // Seconds are dropped, not rounded: 05:06:59 still gives 0506.
    QCOMPARE(ExchangeLog::fileNameFor("/opt/x/", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 59))),
             QString("/opt/x/202603040506.Log"));
    QCOMPARE(ExchangeLog::fileNameFor("/opt/x/", QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
             QString("/opt/x/202612312359.Log"));
}

void TestExchangeLog::withoutMarkerNothingIsWritten()
{
    QTemporaryDir dir;
    ExchangeLog log;
    log.setUp(dir.path() + '/', SharedMinute);
    // Whether a run logs is settled in setUp(), so a marker that appears later has no effect on
    // it. The line is still accepted and kept in memory.
    QVERIFY(!log.enabled());
    // A marker made during the run changes nothing.
    touch(dir.filePath("writelog.txt"));
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(!QFile::exists(log.fileName()));
}

void TestExchangeLog::markerMustBeAFile()
{
    QTemporaryDir dir;
    // A folder with the marker's name must not switch logging on.
    QVERIFY(QDir(dir.path()).mkdir("writelog.txt"));
    ExchangeLog log;
    log.setUp(dir.path() + '/', SharedMinute);
    QVERIFY(!log.enabled());
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    QVERIFY(!QFile::exists(log.fileName()));
}

void TestExchangeLog::fileHoldsExactlyTheRunsLinesAfterEveryLine()
{
    LoggingDir dir;
    ExchangeLog log;
    log.setUp(dir.programDir(), SharedMinute);
    QVERIFY(log.enabled());
    QCOMPARE(log.fileName(), dir.logFile());
    QVERIFY(!QFile::exists(log.fileName()));         // no exchange, no file
    QFile::remove(dir.dir.filePath("writelog.txt")); // removing the marker does not stop the log
    for (int i = 0; i < 5; ++i) {
        QVERIFY(log.WriteLogLine(QString("0%1").arg(i), i % 2 ? "Recevhex " : "Sendhex ",
                                 "10:00:00 00" + QString::number(i))
                    .ok());
        // Compared after every line while the log is still in use: a line has to be in the file
        // when WriteLogLine() returns, not only when the run ends.
        QCOMPARE(fileBytes(log.fileName()), expectedFile(log.lines()));
    }
}

// A batch of thousands of cards would otherwise grow by its lines without end.
void TestExchangeLog::aLongRunKeepsItsNewestLinesInMemoryAndEveryLineInItsFile()
{
    LoggingDir dir;
    ExchangeLog log;
    log.setUp(dir.programDir(), SharedMinute);
    QStringList all;
    // Ten lines more than memory keeps, so the ten oldest must drop out of lines() while the file
    // still has them all.
    for (int i = 0; i < ExchangeLog::KeptLines + 10; ++i) {
        const QString time = QStringLiteral("10:00:%1 000").arg(i % 60, 2, 10, QLatin1Char('0'));
        QVERIFY(log.WriteLogLine(QString::number(i), "Sendhex ", time).ok());
        all << time + ";Sendhex ; " + QString::number(i) + ";";
    }
    QCOMPARE(log.lines(), all.mid(10));
    QCOMPARE(fileBytes(log.fileName()), expectedFile(all));
}

void TestExchangeLog::laterRunsInTheSameMinuteTakeTheNextFreeNames()
{
    LoggingDir dir;
    ExchangeLog first;
    first.setUp(dir.programDir(), SharedMinute);
    QVERIFY(first.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    ExchangeLog second;
    // Thirty and 59 seconds later is still 09:05, so all three runs ask for the same first name.
    second.setUp(dir.programDir(), SharedMinute.addSecs(30));
    QVERIFY(second.WriteLogLine("06", "Recevhex ", "10:00:30 000").ok());
    ExchangeLog third;
    third.setUp(dir.programDir(), SharedMinute.addSecs(59));
    QVERIFY(third.WriteLogLine("AA", "Sendhex ", "10:00:59 000").ok());
    // The first run keeps its file although later runs made theirs since.
    QVERIFY(first.WriteLogLine("06", "Recevhex ", "10:01:00 000").ok());

    QCOMPARE(first.fileName(), dir.logFile());
    QCOMPARE(second.fileName(), dir.logFile("_2"));
    QCOMPARE(third.fileName(), dir.logFile("_3"));
    for (const ExchangeLog* log : {&first, &second, &third})
        QCOMPARE(fileBytes(log->fileName()), expectedFile(log->lines()));
}

void TestExchangeLog::aNameTakenByAnythingIsPassedOverUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("taken"); // how many names, from the first on, hold one of these
    QTest::addColumn<QString>("suffix");

    QTest::newRow("a file") << "file" << 1 << "_2";
    QTest::newRow("symbolic link to a file") << "link" << 1 << "_2";
    QTest::newRow("dangling symbolic link") << "dangling" << 1 << "_2";
    QTest::newRow("directory") << "directory" << 1 << "_2";
    QTest::newRow("FIFO nobody reads") << "fifo" << 1 << "_2";
    QTest::newRow("FIFO with a reader") << "fifo with reader" << 1 << "_2";
    QTest::newRow("the first two names, files") << "file" << 2 << "_3";
    QTest::newRow("the first two names, dangling links") << "dangling" << 2 << "_3";
}

// Fills the first names with the given kind of thing, lets a run log two lines, then checks both
// that the run took the next free name and that what stood in its way is unchanged. With two names
// taken, the plain one and "_2", the run gets "_3".
void TestExchangeLog::aNameTakenByAnythingIsPassedOverUntouched()
{
    QFETCH(QString, kind);
    QFETCH(int, taken);
    QFETCH(QString, suffix);

    LoggingDir dir;
    const QByteArray someonesText = "someone's file\n";
    // Holds the reading ends open until the final check. Without a reader, opening a FIFO for
    // writing blocks or fails; with one it succeeds, and lines could vanish into it unnoticed.
    std::vector<FileHandle> readers;
    for (int n = 1; n <= taken; ++n) {
        const QString name = dir.logFile(n == 1 ? QString() : QString("_%1").arg(n));
        const QString target = dir.dir.filePath(QString("target%1").arg(n));
        if (kind == "file") {
            touch(name, someonesText);
        } else if (kind == "link") {
            touch(target, someonesText);
            QVERIFY(QFile::link(target, name));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(target, name));
        } else if (kind == "directory") {
            QVERIFY(QDir().mkdir(name));
        } else {
            QVERIFY(makeFifo(name));
            if (kind == "fifo with reader") {
                readers.push_back(openFifoEnd(name, FifoEnd::Reader));
                QVERIFY(readers.back().isValid());
            }
        }
    }

    ExchangeLog log;
    log.setUp(dir.programDir(), SharedMinute);
    // Both lines are written while the list is being built, in this order, before the loop checks
    // the first result.
    for (const Result<void, LinkProblem>& saved : {log.WriteLogLine("02", "Sendhex ", "10:00:00 000"),
                                                   log.WriteLogLine("06", "Recevhex ", "10:00:00 030")})
        QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.fault().path));
    QCOMPARE(log.fileName(), dir.logFile(suffix));
    QCOMPARE(fileBytes(log.fileName()), expectedFile(log.lines()));

    for (int n = 1; n <= taken; ++n) {
        const QString name = dir.logFile(n == 1 ? QString() : QString("_%1").arg(n));
        const QString target = dir.dir.filePath(QString("target%1").arg(n));
        if (kind == "file" || kind == "link")
            QCOMPARE(fileBytes(name), someonesText);
        if (kind == "link")
            QCOMPARE(fileBytes(target), someonesText);
        // Creating a file through a dangling link would make its target, so the target must still
        // be missing.
        if (kind == "dangling")
            QVERIFY(!QFileInfo::exists(target));
    }
    for (const FileHandle& reader : readers)
        QVERIFY(readWaiting(reader, 1).bytes.isEmpty()); // nothing went into the FIFO
}

void TestExchangeLog::linesAddedBehindTheLogAreKept()
{
    LoggingDir dir;
    ExchangeLog log;
    log.setUp(dir.programDir(), SharedMinute);
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    {
        // Someone else adds a line after the run's first 28 bytes. A log that wrote at an offset
        // of its own, or rewrote the file from memory, would lose it; the next line has to go to
        // the current end.
        QFile f(log.fileName());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("10:00:00 010;Sendhex ; 02;\r\n");
    }
    QVERIFY(log.WriteLogLine("06", "Recevhex ", "10:00:00 030").ok());
    QCOMPARE(fileBytes(log.fileName()), "10:00:00 000;Sendhex ; 02;\r\n"
                                        "10:00:00 010;Sendhex ; 02;\r\n"
                                        "10:00:00 030;Recevhex ; 06;\r\n");
}

// A run is tied to the file it made, not to the file's name. After the rename its next line lands
// in rotated/old.Log, while the second run owns the freed name, and neither gets a line of the
// other.
void TestExchangeLog::aRunKeepsWritingToItsFileWhereverItIsMoved()
{
    LoggingDir dir;
    ExchangeLog first;
    first.setUp(dir.programDir(), SharedMinute);
    QVERIFY(first.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    // A log rotation renames the file; the next run of the minute finds its name free.
    const QString rotated = dir.dir.filePath("rotated/old.Log");
    QVERIFY(QDir().mkdir(dir.dir.filePath("rotated")));
    QVERIFY(QFile::rename(dir.logFile(), rotated));
    ExchangeLog second;
    second.setUp(dir.programDir(), SharedMinute.addSecs(30));
    QVERIFY(second.WriteLogLine("AA", "Sendhex ", "10:00:30 000").ok());
    QVERIFY(first.WriteLogLine("06", "Recevhex ", "10:00:31 000").ok());
    QVERIFY(second.WriteLogLine("06", "Recevhex ", "10:00:32 000").ok());

    QCOMPARE(second.fileName(), dir.logFile());
    QCOMPARE(fileBytes(rotated), expectedFile(first.lines()));
    QCOMPARE(fileBytes(dir.logFile()), expectedFile(second.lines()));
}

void TestExchangeLog::aRemovedFileIsMadeAnewButNeverTakenFromAnotherRun()
{
    LoggingDir dir;
    ExchangeLog first;
    first.setUp(dir.programDir(), SharedMinute);
    QVERIFY(first.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    QVERIFY(QFile::remove(dir.logFile()));
    // Removed with nobody in its place: the run makes its file again, with what it writes next.
    QVERIFY(first.WriteLogLine("06", "Recevhex ", "10:00:00 030").ok());
    // The first line went with the removed file, so the new one starts at the second: lines
    // already saved are not written again.
    QCOMPARE(fileBytes(dir.logFile()), expectedFile(first.lines().mid(1)));

    // Removed again, and another run made a file of that name since.
    QVERIFY(QFile::remove(dir.logFile()));
    ExchangeLog second;
    second.setUp(dir.programDir(), SharedMinute.addSecs(30));
    QVERIFY(second.WriteLogLine("AA", "Sendhex ", "10:00:30 000").ok());
    const Result<void, LinkProblem> saved = first.WriteLogLine("02", "Sendhex ", "10:00:31 000");
    QVERIFY2(!saved.ok(), "the run wrote into another run's file");
    QCOMPARE(saved.fault().path, dir.logFile());
    // The name has to be claimed by creating the file, so one that already exists is refused. The
    // fault names the first file, which shows that the run does not move on to "_2" in the middle
    // of its life.
    QCOMPARE(saved.fault().fileError.fault, FileFault::Exists);
    QCOMPARE(fileBytes(dir.logFile()), expectedFile(second.lines()));
}

// Two real processes started together race for the same first name. Thousands of lines each make
// it likely that their writes overlap, so a shared file would show up as mixed, torn or missing
// lines.
void TestExchangeLog::twoProcessesLoggingAtOnceEachKeepAFileOfTheirOwn()
{
    LoggingDir dir;
    const int count = 5000;
    QProcess* a = startWriter(this, dir.programDir(), count, "A");
    QProcess* b = startWriter(this, dir.programDir(), count, "B");
    for (QProcess* p : {a, b}) {
        QVERIFY2(p->waitForFinished(60000), "a writer did not finish");
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    // Exactly these two names: a third file would mean that a run had switched files on the way.
    QCOMPARE(QDir(dir.dir.path()).entryList({"*.Log"}, QDir::Files, QDir::Name),
             QStringList({QFileInfo(dir.logFile()).fileName(), QFileInfo(dir.logFile("_2")).fileName()}));
    QStringList tags;
    for (const QString& file : {dir.logFile(), dir.logFile("_2")}) {
        // Since every line ends in CRLF, the split leaves one empty entry at the end, which has to
        // go before the lines are counted.
        QStringList lines = QString::fromLatin1(fileBytes(file)).split("\r\n");
        QCOMPARE(lines.takeLast(), QString()); // the last line ends in CRLF too
        QCOMPARE(lines.size(), count);
        // One run's lines alone, whole and in their order.
        const QString tag = lines.first().mid(23, 1);
        tags << tag;
        for (int i = 0; i < count; ++i) {
            QVERIFY2(lines[i].indexOf(";Sendhex ; ") == 12, qPrintable(lines[i]));
            QCOMPARE(lines[i].mid(23), tag + QString::number(i) + ';');
        }
    }
    // Which process wins the first name is open, so the tags are sorted before they are compared.
    tags.sort();
    QCOMPARE(tags, QStringList({"A", "B"}));
}

void TestExchangeLog::failedSavesKeepTheirLinesForTheNextSave_data()
{
    QTest::addColumn<bool>("firstSave"); // the fault meets the run's first save, else a later one

    QTest::newRow("the folder gone at the first save") << true;
    QTest::newRow("a folder in place of the run's file") << false;
}

void TestExchangeLog::failedSavesKeepTheirLinesForTheNextSave()
{
    QFETCH(bool, firstSave);

    LoggingDir dir;
    ExchangeLog log;
    log.setUp(dir.programDir(), SharedMinute);
    const QString home = dir.dir.path();
    // Root writes into read-only folders, so the folder moves away, or a folder takes the
    // file's place.
    if (firstSave) {
        // Done after setUp() has seen the marker, so logging is on but there is no folder to make
        // the file in. It is moved back below, under the name the temporary folder knows.
        QVERIFY(QDir().rename(home, home + ".away"));
    } else {
        QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
        QVERIFY(QFile::remove(log.fileName()));
        QVERIFY(QDir().mkdir(log.fileName()));
    }
    // Two failures in a row, so that more than one line is waiting when the fault goes away.
    for (const char* data : {"06", "AA"}) {
        const Result<void, LinkProblem> saved = log.WriteLogLine(data, "Recevhex ", "10:00:00 030");
        QVERIFY2(!saved.ok(), "the failed save was not reported");
        QCOMPARE(saved.fault().path, dir.logFile());
    }
    if (firstSave)
        QVERIFY(QDir().rename(home + ".away", home));
    else
        QVERIFY(QDir().rmdir(log.fileName()));
    // One good save must bring the two waiting lines along, ahead of its own.
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:01 000").ok());
    // The same name as before: still the run's first file, and no other made.
    QCOMPARE(log.fileName(), dir.logFile());
    QCOMPARE(QDir(home).entryList({"*.Log"}), QStringList(QFileInfo(dir.logFile()).fileName()));
    // Both cases end with the same three lines in the file, 06, AA and 02. In the second one the
    // run's very first line is skipped, because it was saved before its file was removed.
    QCOMPARE(fileBytes(log.fileName()), expectedFile(log.lines().mid(firstSave ? 0 : 1)));
}

void TestExchangeLog::aSaveThatStopsMidLineLeavesNoTornLine()
{
    LoggingDir dir;
    ExchangeLog log;
    log.setUp(dir.programDir(), SharedMinute);
    {
        // A full disk: room for the first line (28 bytes) and half the second.
        const FileSizeLimit limit(42);
        QVERIFY(limit.isSet());
        QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
        const Result<void, LinkProblem> saved = log.WriteLogLine("06", "Recevhex ", "10:00:00 030");
        QVERIFY2(!saved.ok(), "the failed save was not reported");
        // The 14 bytes that did fit must be gone again. Left in place, they would run into
        // whatever is written next.
        QCOMPARE(fileBytes(log.fileName()), expectedFile(log.lines().mid(0, 1)));
    }
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:01 000").ok());
    // The line whose save failed is written whole by the next one, so all three are there in
    // order.
    QCOMPARE(fileBytes(log.fileName()), expectedFile(log.lines()));
}

void TestExchangeLog::anythingButARegularFileInPlaceOfTheRunsFileIsAFailedSaveThatNeverBlocks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("symbolic link to a file") << "link" << QString::fromUtf8("符号链接");
    QTest::newRow("dangling symbolic link") << "dangling" << QString::fromUtf8("符号链接");
    QTest::newRow("directory") << "directory" << QString::fromUtf8("目录");
    QTest::newRow("FIFO nobody reads") << "fifo" << QString::fromUtf8("不是普通文件");
    QTest::newRow("FIFO with a reader") << "fifo with reader" << QString::fromUtf8("不是普通文件");
}

// Unlike a taken name at the start of a run, which is passed over, something foreign in place of
// the run's own file has to be reported. The helper saves one line and pauses, the file is
// swapped, and its second save must end with status 1 and an error that gives the path and the
// reason.
void TestExchangeLog::anythingButARegularFileInPlaceOfTheRunsFileIsAFailedSaveThatNeverBlocks()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    LoggingDir dir;
    // In a process of its own, so a save that blocks fails the test instead of hanging it.
    QProcess* writer = startWriter(this, dir.programDir(), 2, "0", true);
    // The helper prints the name only after its first save and then waits for input, so the swap
    // below happens between two saves and cannot race with either.
    QVERIFY(writer->waitForReadyRead(10000));
    const QString name = QString::fromLocal8Bit(writer->readLine()).trimmed();
    QCOMPARE(name, dir.logFile());

    // Something else takes the run's file's place before its second save.
    QVERIFY(QFile::remove(name));
    const QString target = dir.dir.filePath("target");
    const QByteArray targetText = "someone's file\n";
    FileHandle reader;
    if (kind == "link") {
        touch(target, targetText);
        QVERIFY(QFile::link(target, name));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(target, name));
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(name));
    } else {
        QVERIFY(makeFifo(name));
        if (kind == "fifo with reader") {
            reader = openFifoEnd(name, FifoEnd::Reader);
            QVERIFY(reader.isValid());
        }
    }
    // Releases the helper into its second save.
    writer->write("\n");

    const bool finished = writer->waitForFinished(10000);
    if (!finished)
        writer->kill();
    QVERIFY2(finished, "the save blocked");
    const QString error = QString::fromUtf8(writer->readAllStandardError());
    // The helper uses 1 for a failed save and 2 for bad arguments or a missing input line, so 1
    // shows that it got as far as the save.
    QCOMPARE(writer->exitCode(), 1);
    QVERIFY2(error.contains(name) && error.contains(reason), qPrintable(error));
    // The run stays with its file: it made no other.
    QCOMPARE(QDir(dir.dir.path()).entryList({"*.Log"}, QDir::AllEntries | QDir::System),
             QStringList(QFileInfo(name).fileName()));

    if (kind == "link")
        QCOMPARE(fileBytes(target), targetText);
    if (kind == "dangling")
        QVERIFY(!QFileInfo::exists(target));
    if (reader.isValid())
        QVERIFY(readWaiting(reader, 1).bytes.isEmpty()); // nothing went into the FIFO
}

void TestExchangeLog::markerChoosesTheLogFolder_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inUserFolder");
    QTest::addColumn<QString>("logsTo"); // "program", "state" or "" for no log

    QTest::newRow("no marker") << false << false << "";
    QTest::newRow("marker beside the program") << true << false << "program";
    QTest::newRow("marker in the user folder") << false << true << "state";
    QTest::newRow("both: the program's folder as before") << true << true << "program";
}

// A marker beside the program wins over the user's own, so a copy that logged there goes on doing
// so. The log always lies in one folder only, and the state folder is made for no other case.
void TestExchangeLog::markerChoosesTheLogFolder()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, inUserFolder);
    QFETCH(QString, logsTo);
    InstalledLayout layout;
    const UserFolders user = layout.user();
    if (besideProgram)
        touch(layout.programDir() + "writelog.txt");
    if (inUserFolder) {
        QVERIFY(QDir().mkpath(user.config));
        touch(user.config + "writelog.txt");
    }

    ExchangeLog log;
    log.setUp(layout.programDir(), SharedMinute, user);
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());

    QCOMPARE(log.enabled(), !logsTo.isEmpty());
    // Without a log the name stays the one beside the program, as it always was.
    const QString folder = logsTo == "state" ? user.state : layout.programDir();
    QCOMPARE(log.fileName(), ExchangeLog::fileNameFor(folder, SharedMinute));
    QCOMPARE(QFileInfo::exists(log.fileName()), log.enabled());
    if (log.enabled())
        QCOMPARE(fileBytes(log.fileName()), expectedFile(log.lines()));
    // The state folder and its missing parent are made only for a log, and owner-only.
    const QString stateParent = layout.root.filePath("state");
    if (logsTo == "state") {
        QCOMPARE(fileMode(user.state), 0700);
        // The parent did not exist either, so the log made it too, and it must be just as private
        // as the folder inside it.
        QCOMPARE(fileMode(stateParent), 0700);
        QVERIFY(QDir(layout.programDir()).entryList({"*.Log"}).isEmpty());
    } else {
        // A mode of -1 stands for a path that does not exist: with no log in the state folder, not
        // even its parent may be made.
        QCOMPARE(fileMode(stateParent), -1);
    }
}

void TestExchangeLog::stateFolderThatCannotBeMadeIsAFailedSave()
{
    InstalledLayout layout;
    const UserFolders user = layout.user();
    QVERIFY(QDir().mkpath(user.config));
    touch(user.config + "writelog.txt");
    // Root makes folders anywhere: a file where the state folder's parent belongs stops it.
    touch(layout.root.filePath("state"));

    ExchangeLog log;
    log.setUp(layout.programDir(), SharedMinute, user);
    // Setting up does not try the folder, so the trouble appears only with the first save. That
    // save names the file it wanted, and the line stays in memory.
    QVERIFY(log.enabled());
    const Result<void, LinkProblem> saved = log.WriteLogLine("02", "Sendhex ", "10:00:00 000");
    QVERIFY2(!saved.ok(), "the failed save was not reported");
    QCOMPARE(saved.fault().path, ExchangeLog::fileNameFor(user.state, SharedMinute));
    QCOMPARE(log.lines().size(), 1);
}

void TestExchangeLog::installedForEveryUserTheLogGoesToTheUsersStateFolder_data()
{
    QTest::addColumn<QString>("marker"); // "user", "system-wide", "started here" or "none"
    QTest::addColumn<bool>("logs");

    QTest::newRow("root's marker for every user") << "system-wide" << true;
    QTest::newRow("the user's own marker") << "user" << true;
    QTest::newRow("only where the program was started") << "started here" << false;
    QTest::newRow("none") << "none" << false;
}

// An installed program has no folder of its own to log in, which an empty program folder tells
// setUp(). Markers then count in the user's folder and in the system-wide ones, but the log goes
// to the user's state folder in each case.
void TestExchangeLog::installedForEveryUserTheLogGoesToTheUsersStateFolder()
{
    QFETCH(QString, marker);
    QFETCH(bool, logs);
    InstalledLayout layout;
    UserFolders user = layout.user();
    user.systemConfig = {layout.root.filePath("etc/Vorquell/"), layout.root.filePath("site/Vorquell/")};
    // The system-wide marker goes into the last of the two folders, so a search that stopped at
    // the first would miss it.
    const QString markerFolder = marker == "user"           ? user.config
                                 : marker == "system-wide"  ? user.systemConfig.last()
                                 : marker == "started here" ? layout.programDir()
                                                            : QString();
    if (!markerFolder.isEmpty()) {
        QVERIFY(QDir().mkpath(markerFolder));
        touch(markerFolder + "writelog.txt");
    }

    const QString started = QDir::currentPath();
    // With an empty program folder, a bare "writelog.txt" would be looked up in the current
    // folder. Standing beside the marker of the "started here" row makes such a lookup show.
    QVERIFY(QDir::setCurrent(layout.programDir()));
    ExchangeLog log;
    log.setUp(QString(), SharedMinute, user);
    // Only stored here and checked after the current folder is back, because a failing QVERIFY
    // returns at once and would leave the later tests in a folder that is about to be deleted.
    const bool saved = log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok();
    QVERIFY(QDir::setCurrent(started));

    QVERIFY(saved);
    QCOMPARE(log.enabled(), logs);
    QCOMPARE(QFileInfo::exists(ExchangeLog::fileNameFor(user.state, SharedMinute)), logs);
    // Nothing is written beside a marker that is not the user's own folder.
    for (const QString& folder : QStringList{layout.programDir()} + user.systemConfig)
        QVERIFY2(QDir(folder).entryList({"*.Log"}).isEmpty(), qPrintable(folder));
}

void TestExchangeLog::programFoldersOfACopyAndOfTheInstalledProgram_data()
{
    QTest::addColumn<QString>("copy");          // "own folder", "the package's", "read-only"
    QTest::addColumn<QByteArray>("configDirs"); // XDG_CONFIG_DIRS, "-" for not set
    QTest::addColumn<QStringList>("systemConfig");

    QTest::newRow("a copy in a folder of its own") << "own folder" << QByteArray("/srv/xdg") << QStringList();
    QTest::newRow("installed, XDG_CONFIG_DIRS not set")
        << "the package's" << QByteArray("-") << QStringList{"/etc/xdg/Vorquell/"};
    // The relative entry is dropped, the others keep their order, and "/srv/xdg/" gains no second
    // slash.
    QTest::newRow("installed, XDG_CONFIG_DIRS with a relative entry")
        << "the package's" << QByteArray("/srv/xdg/:rel:/etc/xdg")
        << QStringList{"/srv/xdg/Vorquell/", "/etc/xdg/Vorquell/"};
    // An empty variable counts as not set and gives the standard /etc/xdg.
    QTest::newRow("installed, XDG_CONFIG_DIRS empty")
        << "the package's" << QByteArray("") << QStringList{"/etc/xdg/Vorquell/"};
    QTest::newRow("a copy this user cannot write")
        << "read-only" << QByteArray("-") << QStringList{"/etc/xdg/Vorquell/"};
}

// A program counts as a copy with its own folder only if that folder is writable and is not the
// packaged one. In the other cases there is no program folder, the system-wide folders come into
// play, and entries start from the user's config folder.
void TestExchangeLog::programFoldersOfACopyAndOfTheInstalledProgram()
{
    QFETCH(QString, copy);
    QFETCH(QByteArray, configDirs);
    QFETCH(QStringList, systemConfig);
    const ScopedVariable variable("XDG_CONFIG_DIRS", configDirs == "-" ? nullptr : configDirs.constData());
    QTemporaryDir root;
    const QString folder = root.filePath("bin");
    QVERIFY(QDir().mkpath(folder));
    if (copy == "read-only") {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Root can write despite the permissions, so this row could not test what it is meant to.
        if (QFileInfo(folder).isWritable())
            QSKIP("this user writes every folder");
    }
    // The package's folder is named through a link, as a program started by its link sees it.
    const QString packaged = root.filePath("packaged");
    // For the other copies the link points to a folder that does not exist, so it cannot match the
    // program's.
    QVERIFY(QFile::link(copy == "the package's" ? folder : root.filePath("elsewhere"), packaged));

    const ProgramFolders folders = ProgramFolders::forProgramIn(folder, packaged);
    // Made writable again before the comparisons, since a failed one returns at once.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const bool own = copy == "own folder";
    QCOMPARE(folders.program, own ? folder + '/' : QString());
    QCOMPARE(folders.user.systemConfig, systemConfig);
    QCOMPARE(folders.entryFolder(), own ? folders.program : folders.user.config);
}

void TestExchangeLog::userFoldersFollowTheBaseDirectoryVariables_data()
{
    QTest::addColumn<QByteArray>("configHome"); // "-" for not set
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("state");

    const QString defaultConfig = "/home/ann/.config/Vorquell/";
    const QString defaultState = "/home/ann/.local/state/Vorquell/";
    QTest::newRow("set") << QByteArray("/srv/cfg") << QByteArray("/srv/st") << "/srv/cfg/Vorquell/"
                         << "/srv/st/Vorquell/";
    QTest::newRow("set with trailing slashes")
        << QByteArray("/srv/cfg/") << QByteArray("/srv/st//") << "/srv/cfg/Vorquell/"
        << "/srv/st/Vorquell/";
    QTest::newRow("not set") << QByteArray("-") << QByteArray("-") << defaultConfig << defaultState;
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << defaultConfig << defaultState;
    QTest::newRow("relative, which does not count")
        << QByteArray("cfg") << QByteArray("./st") << defaultConfig << defaultState;
}

// An absolute value is used with "Vorquell/" added, and any number of trailing slashes becomes
// one. Unset, empty and relative values all fall back to the folder under HOME, and none of them
// counts as a fault.
void TestExchangeLog::userFoldersFollowTheBaseDirectoryVariables()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, config);
    QFETCH(QString, state);
    // Turns the "-" of a row into a null pointer, which ScopedVariable takes as unset. The pointer
    // leads into the caller's array, so that array has to stay alive while it is used.
    const auto valueOf = [](const QByteArray& v) {
        return v == "-" ? nullptr : v.constData();
    };
    const ScopedVariable home("HOME", "/home/ann");
    const ScopedVariable configVariable("XDG_CONFIG_HOME", valueOf(configHome));
    const ScopedVariable stateVariable("XDG_STATE_HOME", valueOf(stateHome));

    const UserFolders folders = UserFolders::current();
    QCOMPARE(folders.config, config);
    QCOMPARE(folders.state, state);
    QVERIFY(folders.faults.isEmpty());
}

void TestExchangeLog::withoutAUsableBaseThereIsNoUserFolderAndAFault_data()
{
    QTest::addColumn<QByteArray>("homeValue"); // "-" for not set
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("config"); // empty: none
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("variables"); // the variables at fault, with their kind

    // Qt takes an empty or missing HOME for the root: the folder would be /.local/state.
    QTest::newRow("HOME empty") << QByteArray("") << QByteArray("-") << QByteArray("-") << ""
                                << ""
                                << "HOME not absolute";
    QTest::newRow("HOME not set") << QByteArray("-") << QByteArray("-") << QByteArray("-") << ""
                                  << ""
                                  << "HOME not absolute";
    // A relative one would make the folder under wherever the program started.
    QTest::newRow("HOME relative") << QByteArray("ann") << QByteArray("") << QByteArray("st") << ""
                                   << ""
                                   << "HOME not absolute";
    QTest::newRow("HOME empty, the state folder set")
        << QByteArray("") << QByteArray("-") << QByteArray("/srv/st") << ""
        << "/srv/st/Vorquell/"
        << "HOME not absolute";
    QTest::newRow("HOME not UTF-8") << QByteArray("/home/\xff") << QByteArray("-") << QByteArray("-") << ""
                                    << ""
                                    << "HOME not text";
    // A value that is not text does not fall back to HOME the way a relative one does: the state
    // folder is missing although HOME is good, and the config folder is not affected.
    QTest::newRow("XDG_STATE_HOME not UTF-8") << QByteArray("/home/ann") << QByteArray("-")
                                              << QByteArray("/srv/st\xff") << "/home/ann/.config/Vorquell/"
                                              << ""
                                              << "XDG_STATE_HOME not text";
    // HOME is just as unreadable but is not reported, because neither folder had to ask for it.
    QTest::newRow("XDG_CONFIG_HOME not UTF-8, HOME neither")
        << QByteArray("/home/\xfe") << QByteArray("/srv/c\xfe") << QByteArray("/srv/st") << ""
        << "/srv/st/Vorquell/"
        << "XDG_CONFIG_HOME not text";
}

void TestExchangeLog::withoutAUsableBaseThereIsNoUserFolderAndAFault()
{
    QFETCH(QByteArray, homeValue);
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, config);
    QFETCH(QString, state);
    QFETCH(QString, variables);
    const auto valueOf = [](const QByteArray& v) {
        return v == "-" ? nullptr : v.constData();
    };
    const ScopedVariable home("HOME", valueOf(homeValue));
    const ScopedVariable configVariable("XDG_CONFIG_HOME", valueOf(configHome));
    const ScopedVariable stateVariable("XDG_STATE_HOME", valueOf(stateHome));

    const UserFolders folders = UserFolders::current();
    QCOMPARE(folders.config, config);
    QCOMPARE(folders.state, state);
    // Each fault becomes its variable's name and its kind, joined by commas, so one comparison
    // covers the number, the order and the contents of the faults.
    QStringList faults;
    for (const UserFolderFault& fault : folders.faults)
        faults << fault.variable +
                      (fault.kind == UserFolderFault::Kind::NotText ? " not text" : " not absolute");
    QCOMPARE(faults.join(", "), variables);
}

void TestExchangeLog::noStateFolderMeansNoLogAndNoFolderMade()
{
    InstalledLayout layout;
    UserFolders user = layout.user();
    QVERIFY(QDir().mkpath(user.config));
    touch(user.config + "writelog.txt");
    // The marker alone would switch the log on, but without a state folder there is nowhere to put
    // it, so the run has to go on unlogged and without an error.
    user.state.clear();
    const QString folder = QDir::currentPath();
    // Restores the current folder on every way out, a failed check included. It is declared after
    // the layout and so runs first, before the temporary folder is deleted.
    const auto restore = qScopeGuard([&folder] { QDir::setCurrent(folder); });
    // An empty folder name would turn the log's path into a relative one. From here, such a file
    // or folder would show up in the second listing.
    QVERIFY(QDir::setCurrent(layout.root.path()));
    const QStringList before = QDir(layout.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ExchangeLog log;
    log.setUp(layout.programDir(), SharedMinute, user);
    QVERIFY(!log.enabled());
    QVERIFY(log.WriteLogLine("02", "Sendhex ", "10:00:00 000").ok());
    QCOMPARE(QDir(layout.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// No window is needed, so the test runs without a display; the macro still creates the
// QCoreApplication that QProcess relies on.
QTEST_GUILESS_MAIN(TestExchangeLog)
#include "tst_exchangelog.moc"
