// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/filenodes.h"
#include "system/testing/resourcelimits.h"
#include "tests/support/programrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// Runs the frame decoder as a separate process and checks its three uses: explaining frames,
// listing the writes in exchange logs, and turning a frame back into a profile. The samples here
// describe one and the same write, once with its secrets, once masked and once inside a log, so
// the tests share their expected texts. Data rows feed them in as arguments, standard input or
// temporary files; the tests then compare exit status and both output streams. This frame has 26
// bytes: three to open it, a record of 21, the checksum and an end byte.
const QString FrameHex = QStringLiteral("AA2015FE04051501A1B2C3D4E5F6620128085A135724680173"
                                        "03");
// The same frame as a log shows it: stars cover the six key bytes, the four password bytes and the
// checksum, each byte by two stars, so every other byte keeps its place.
const QString MaskedLogLine =
    QStringLiteral("14:05:09 047;Sendhex ; AA2015FE04051501************620128085A********01**03;");

// Gives each byte as an argument of its own, the way a shell passes a frame typed with spaces.
QStringList pairs(const QString& hex)
{
    QStringList list;
    for (int i = 0; i < hex.size(); i += 2)
        list << hex.mid(i, 2);
    return list;
}

ProgramRun decode(const QStringList& args, const QByteArray& input)
{
    return runProgram(DECODE_FRAME_PATH, args, input);
}

// A failed write, then an unanswered probe, as the lister prints them.
const QByteArray FailedWrite = "10:00:00 000;Sendhex ; 02;\r\n10:00:00 031;Recevhex ; 06;\r\n"
                               "10:00:00 032;Sendhex ; "
                               "AA2015FE04051501************620128085A********01**03;\r\n"
                               "10:00:00 300;Recevhex ; 02;\r\n10:00:00 301;Sendhex ; 06;\r\n"
                               "10:00:00 500;Recevhex ; 02 FF 20 DD 03;\r\n";
// The time is that of the opening probe, 000, and not of the frame 32 ms later. FF is the second
// byte of the writer's last reply. Block 21 is the frame's 15 in hex, block 1 of sector 5: 5 * 4 +
// 1.
const QString FailedWriteListed = "10:00:00 000  write-failed (FF)   Wiegand 34, sector 5 block 21 key B "
                                  "bytes 2-6, high byte first, pulse width 8 interval 40 (x 50 us), "
                                  "locked, password in force\n";
// A probe with no reply after it; the log does not tell which program step sent it, so the listing
// names both possibilities.
const QByteArray UnansweredProbe = "10:00:09 000;Sendhex ; 02;\r\n";
const QString UnansweredProbeListed =
    "10:00:09 000  probe-failed        no frame sent (a write whose probe failed, or a port search)\n";

// A failed check in here marks the test as failed but returns only from this function, so the
// caller goes on. The file is closed on return, before a program is started on it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The log tests write their files into a temporary folder under names like those of real logs.
// Where a test is about a program that could hang or use too much memory, a time limit or a memory
// limit turns that into a failure.
class TestDecodeFrame : public QObject
{
    Q_OBJECT

private slots:
    void command_data();
    void command();
    void logListing_data();
    void logListing();
    void severalLogsAreListedEachUnderItsName_data();
    void severalLogsAreListedEachUnderItsName();
    void anythingButARegularFileIsRefusedWithoutWaiting_data();
    void anythingButARegularFileIsRefusedWithoutWaiting();
    void aTooLongLineIsReportedNotReadWhole_data();
    void aTooLongLineIsReportedNotReadWhole();
    void profileOfALoggedFrame_data();
    void profileOfALoggedFrame();
};

void TestDecodeFrame::command_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    // Lines that have to appear somewhere in the output; other lines are allowed around them.
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("error");

    const QStringList decoded{"checksum: 0x73, correct", "output format: Wiegand 34 (韦根34), code 0x04",
                              "card key: A1B2C3D4E5F6", "password digits: 13572468"};
    QTest::newRow("frame as an argument") << QStringList{FrameHex} << QByteArray() << 0 << decoded << "";
    QTest::newRow("spaced, as arguments") << pairs(FrameHex) << QByteArray() << 0 << decoded << "";
    // Skipping six characters drops the three opening bytes, and 42 characters are the 21 bytes of
    // the record; checksum and end byte fall away too. Without a checksum there is nothing to
    // verify, and the output says so.
    QTest::newRow("record on standard input")
        << QStringList{} << FrameHex.mid(6, 42).toLatin1() + "\n"
        << 0 << QStringList{"record: 21 bytes, no frame around it", "card key: A1B2C3D4E5F6"} << "";
    QTest::newRow("log lines on standard input, one with a wrong checksum")
        << QStringList{}
        << (MaskedLogLine + "\n\n" + QString(FrameHex).replace(48, 2, "00") + "\n").toLatin1() << 1
        << QStringList{"== line 1 ==",
                       "checksum: **, masked in the log, as it would give away the key and password",
                       "card key: ************ (masked in the log)",
                       "\n== line 2 ==", "checksum: 0x00, wrong, expected 0x73"}
        << "";
    // Status 2 means that nothing could be decoded, unlike the 1 of a frame that was read and
    // found faulty.
    QTest::newRow("the writer's reply") << QStringList{"02", "00", "20", "22", "03"} << QByteArray() << 2
                                        << QStringList{} << "cannot decode: 5 bytes";
    QTest::newRow("nothing on standard input")
        << QStringList{} << QByteArray() << 2 << QStringList{} << "cannot decode: no hex digits";
}

void TestDecodeFrame::command()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QStringList, output);
    QFETCH(QString, error);

    const ProgramRun run = decode(args, input);
    QVERIFY(run.finished);
    const QString& out = run.out;
    const QString& err = run.err;
    QCOMPARE(run.exitCode, exitCode);
    // The line feed is part of the search, so text that goes on after the expected end of a line
    // is not accepted.
    for (const QString& line : output)
        QVERIFY2(out.contains(line + "\n"), qPrintable(out));
    if (error.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(error), qPrintable(err));
}

void TestDecodeFrame::logListing_data()
{
    QTest::addColumn<QByteArray>("log"); // null: no file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    QTest::newRow("a failed write and an unanswered probe")
        << FailedWrite + UnansweredProbe << 0 << FailedWriteListed + UnansweredProbeListed << "";
    // The probe was answered and no frame followed, so there is no write to list; an empty listing
    // is still a success.
    QTest::newRow("a log without writes")
        << QByteArray("10:00:00 000;Sendhex ; 02;\r\n10:00:00 031;Recevhex ; 06;\r\n") << 0 << ""
        << "";
    // %1 is filled in with the path of the log. A file without a single log line is an error,
    // unlike a log without writes.
    QTest::newRow("not a log") << QByteArray("card,outcome\r\n") << 2 << ""
                               << "vorquell-decode-frame: %1: no exchange log line";
    // Only the start of the message is given, as the reason after the path comes from the system.
    QTest::newRow("no such file") << QByteArray() << 2 << ""
                                  << "vorquell-decode-frame: %1: ";
}

void TestDecodeFrame::logListing()
{
    QFETCH(QByteArray, log);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("202612151000.Log");
    // A null array means that no file is made, while an empty but non-null one would make an empty
    // file. The file closes at the end of this block, before the program opens it.
    if (!log.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log);
    }
    QProcess process;
    process.start(DECODE_FRAME_PATH, {"--log", path});
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), output);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (error.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.startsWith(error.arg(path)), qPrintable(err));
}

void TestDecodeFrame::severalLogsAreListedEachUnderItsName_data()
{
    QTest::addColumn<bool>("repeatOption"); // --log before each file, else once before them all
    QTest::newRow("--log FILE FILE FILE") << false;
    QTest::newRow("--log FILE --log FILE --log FILE") << true;
}

void TestDecodeFrame::severalLogsAreListedEachUnderItsName()
{
    QFETCH(bool, repeatOption);
    // Two runs of one minute, each in its own file, and a name that is no file at all.
    QTemporaryDir dir;
    const QString first = dir.filePath("202612151000.Log");
    const QString second = dir.filePath("202612151000_2.Log");
    // Placed between the two readable files, so that the test shows the listing going on after a
    // failure.
    const QString missing = dir.filePath("202612151000_3.Log");
    writeFile(first, FailedWrite);
    writeFile(second, UnansweredProbe);

    QStringList args;
    for (const QString& file : {first, missing, second}) {
        // The list is empty only before the first file, so without repetition --log comes once and
        // the other files follow as plain arguments.
        if (repeatOption || args.isEmpty())
            args << "--log";
        args << file;
    }
    const ProgramRun run = decode(args, {});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2); // one could not be read; the others are listed all the same
    // The unreadable file keeps its heading with nothing under it, so headings match the arguments
    // in number and order; a blank line comes before each heading but the first.
    QCOMPARE(run.out, "== " + first + " ==\n" + FailedWriteListed + "\n== " + missing +
                          " ==\n\n== " + second + " ==\n" + UnansweredProbeListed);
    QCOMPARE(run.err, "vorquell-decode-frame: " + missing + ": No such file or directory\n");
}

void TestDecodeFrame::anythingButARegularFileIsRefusedWithoutWaiting_data()
{
    // Either a path to use as it stands or one of the words fifo, directory and link, for which
    // the test makes the file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");

    const QString notRegular = "not a regular file";
    // The kernel reports these files as regular ones, so a check of the file type alone would let
    // them through; they have a refusal of their own.
    const QString kernel = "not a regular file (a file of the kernel's /proc or /sys)";
    // A plain open for reading would block here until some program opened the other end for
    // writing.
    QTest::newRow("FIFO nobody writes to") << "fifo" << notRegular;
    // Reading it to the end would never finish.
    QTest::newRow("endless device") << "/dev/zero" << notRegular;
    QTest::newRow("directory") << "directory"
                               << "file to open is a directory";
    QTest::newRow("a file of /proc") << "/proc/self/status" << kernel;
    QTest::newRow("a file of /sys") << "/sys/devices/system/cpu/online" << kernel;
    // The link itself lies in an ordinary folder, so it is the file it leads to that has to be
    // judged.
    QTest::newRow("a link to a file of /proc") << "link" << kernel;
}

void TestDecodeFrame::anythingButARegularFileIsRefusedWithoutWaiting()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QString path = kind;
    if (kind == "fifo") {
        path = dir.filePath("fifo.Log");
        QVERIFY(makeFifo(path, 0600));
    } else if (kind == "directory") {
        path = dir.filePath("folder.Log");
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "link") {
        path = dir.filePath("link.Log");
        QVERIFY(QFile::link("/proc/self/status", path));
    }
    // Not waiting is the point: the timeout fails the test.
    const ProgramRun run =
        runProgram(DECODE_FRAME_PATH, {"--log", path}, {}, QProcessEnvironment::systemEnvironment(), 5000);
    QVERIFY2(run.finished, "the log lister waited on it");
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, "vorquell-decode-frame: " + path + ": " + error + "\n");
}

void TestDecodeFrame::aTooLongLineIsReportedNotReadWhole_data()
{
    QTest::addColumn<qint64>("lineBytes"); // before its line feed, the CR included
    QTest::addColumn<bool>("reported");

    // The carriage return counts towards the limit: 65535 zeros and the CR make 65536 bytes, which
    // is still read. As it is no log line, it is passed over without a message.
    QTest::newRow("64 KB, the longest line read") << qint64(64 * 1024) << false;
    QTest::newRow("one byte more") << qint64(64 * 1024 + 1) << true;
    QTest::newRow("200 MB of zeros, read under a 160 MB memory limit") << qint64(200'000'000) << true;
}

void TestDecodeFrame::aTooLongLineIsReportedNotReadWhole()
{
    QFETCH(qint64, lineBytes);
    QFETCH(bool, reported);

    QTemporaryDir dir;
    const QString path = dir.filePath("202612151000.Log");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(FailedWrite);
        // The long line is a hole in the file: it costs no disk, only the reading.
        QVERIFY(file.resize(file.size() + lineBytes - 1));
        // Resizing leaves the position where the writing stopped, so without this the ending would
        // land at the start of the hole. The hole is one byte short of lineBytes, as the CR
        // written next completes the line.
        QVERIFY(file.seek(file.size()));
        file.write("\r\n" + UnansweredProbe);
    }
    // True only for the 200 MB row; the other two run without a memory limit.
    const bool limited = lineBytes > 100'000'000;
#if defined(__SANITIZE_ADDRESS__)
    if (limited)
        QSKIP("AddressSanitizer reserves terabytes of address space: no memory limit fits it");
#endif
    QProcess process;
    // The modifier runs in the child process just before the decoder starts, so the limit binds
    // the decoder and not this test.
    if (limited) {
        // Reading the line whole would need more than the process may have.
        process.setChildProcessModifier([] { limitAddressSpaceForGood(160'000'000); });
    }
    process.start(DECODE_FRAME_PATH, {"--log", path});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // A line passed over is reported on standard error but does not count as a failure.
    QCOMPARE(process.exitCode(), 0);
    // The lines on either side of it are read.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), FailedWriteListed + UnansweredProbeListed);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             reported
                 ? "vorquell-decode-frame: " + path + ": line 7 is longer than 65536 bytes, passed over\n"
                 : QString());
}

void TestDecodeFrame::profileOfALoggedFrame_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    // Shared by the frame and its masked form, since none of its keys needs a starred byte: it
    // says that a password is in force but not which. The block is counted within its sector, so
    // block 21 becomes sector 5, block 1, and width 8 with interval 40 becomes pulse=default.
    const QString profile = "[output]\nformat=wiegand34\nbyte-order=high-first\npulse=default\n\n"
                            "[data]\nsource=block\ncard=S50\nsector=5\nblock=1\nkey-type=B\n"
                            "first-byte=2\nlast-byte=6\n\n"
                            "[protection]\nlock=true\npassword-enabled=true\n";
    QTest::newRow("frame with its secrets")
        << QStringList{"--profile", FrameHex} << QByteArray() << 0 << profile << "";
    QTest::newRow("masked log line") << QStringList{"--profile", MaskedLogLine} << QByteArray() << 0
                                     << profile << "";
    // The second line is a bare record with sector 0 and block 0C, which is 12, while sector 0
    // ends at block 3. Its heading is printed all the same, with no profile under it, and the
    // status is 1. The headings start with a semicolon, which keeps them apart from the profile's
    // keys.
    QTest::newRow("lines on standard input, one that no profile makes")
        << QStringList{"--profile"}
        << (MaskedLogLine + "\nFE02000C005D27A9C3E14B40002808AA6B1E4D9200\n").toLatin1() << 1
        << "; == line 1 ==\n" + profile + "\n; == line 2 ==\n"
        << "vorquell-decode-frame: no profile makes this record: block 12 is not in sector 0 (blocks 0..3)\n";
    // Characters 48 and 49 are the checksum. A masked checksum is accepted, but a wrong one means
    // that other bytes may be wrong too, so no profile is printed at all.
    QTest::newRow("frame with a wrong checksum")
        << QStringList{"--profile", QString(FrameHex).replace(48, 2, "00")} << QByteArray() << 1 << ""
        << "vorquell-decode-frame: the frame has a fault, no profile made: ";
    QTest::newRow("unknown option") << QStringList{"--profiles", FrameHex} << QByteArray() << 2 << ""
                                    << "vorquell-decode-frame: Unknown option 'profiles'; see --help\n";
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << "vorquell-decode-frame 1.1\n"
                             << "";
}

void TestDecodeFrame::profileOfALoggedFrame()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);

    const ProgramRun run = decode(args, input);
    QVERIFY(run.finished);
    const QString& out = run.out;
    const QString& err = run.err;
    QCOMPARE(run.exitCode, exitCode);
    // The whole output is compared here, not single lines, as it is meant to be saved and used as
    // a profile.
    QCOMPARE(out, output);
    if (error.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.startsWith(error), qPrintable(err));
    // A profile anyone may read: never a secrets group, never a digit of the key or password.
    for (const char* secret : {"[secrets]", "A1B2C3", "135724"})
        QVERIFY(!out.contains(QLatin1String(secret)));
}

QTEST_GUILESS_MAIN(TestDecodeFrame)
#include "tst_decodeframe.moc"
