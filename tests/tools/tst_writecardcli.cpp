// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configrecord.h"
#include "system/deviceholders.h"
#include "system/testing/childprocess.h"
#include "system/testing/filenodes.h"
#include "system/testing/resourcelimits.h"
#include "tests/support/fakewriter.h"
#include "tests/support/profilecases.h"
#include "tests/support/ptypair.h"
#include "tests/tools/issuedrows.h"
#include "tests/tools/writecardrig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSysInfo>
#include <csignal>

using namespace Vorquell;

namespace {

// The texts the window shows for a card written and a card that failed. In text mode each card
// line ends with its outcome's text, so the tests compare against these rather than against
// English wording of the command's own.
const QString Written = QString::fromUtf8("生成母卡执行成功");
const QString Failed = QString::fromUtf8("生成母卡执行失败");
// The default profile's record as it may be shown: 42 hex digits for 21 bytes. Digits 10 to 21 are
// the six bytes of the card key and digits 32 to 39 the four bytes of the password, all starred;
// the digits between and around them stay readable.
const QString MaskedDefaultRecord = QStringLiteral("0102000000************40002808AA********00");
// The start values of the card key and password, which nothing may show.
const QStringList Secrets{"5D27A9C3E14B", "6B1E4D92", "5D 27 A9", "6B 1E 4D"};

// Looks for each secret both as one run of digits and in the spaced form that a hex dump would
// give, in either letter case. A new kind of output that splits the digits in some other way needs
// its own entry in the list, or a leak there goes unseen.
bool showsSecrets(const QString& text)
{
    for (const QString& secret : Secrets) {
        if (text.contains(secret, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Splits output into its lines. Dropping empty parts removes the piece after the final newline, so
// the size of the result is the number of lines printed; a blank line in the output is dropped too
// and would not be noticed here.
QStringList lines(const QString& text)
{
    return text.split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Runs the command-line writer as a child process and judges it by exit status, output, issuance
// record and log. The other end is either the simulator, a process of its own whose progress is
// read from its output, or a FakeWriter in the test, whose probes and frames are counted directly.
// The statuses expected: 0 for cards written, 1 for a card that failed or a batch the operator
// stopped, 2 for bad input, 3 for trouble with the port, record or log, 4 when a card of an
// earlier run was recorded as interrupted, 128 plus the number for a signal.
class TestWriteCardCli : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there. Renaming one without the other leaves QFETCH with no data to fetch.
    void profilesGiveTheWindowsFrame_data();
    void profilesGiveTheWindowsFrame();
    void badProfilesAndSecretsSendNothing_data();
    void badProfilesAndSecretsSendNothing();
    void batchOfThreeIsWrittenLoggedAndRecordedMasked();
    void exitStatusFollowsTheCards_data();
    void exitStatusFollowsTheCards();
    void recoveryReadsOnlyTheRecordsEnd();
    void aRowThatCouldNotBeKeptIsRecordedWithItsOutcomeAtTheNextStart();
    void aJournalHoldingNoWholeCardIsKeptAsideAndTold();
    void aJournalThatIsNoFileIsNamed_data();
    void aJournalThatIsNoFileIsNamed();
    void kernelFilesAreRefusedUnread_data();
    void kernelFilesAreRefusedUnread();
    void badArgumentsSendNothing_data();
    void badArgumentsSendNothing();
    void noWriterExitsThree_data();
    void noWriterExitsThree();
    void cardWhoseRowOrLogFailsIsStillReported_data();
    void cardWhoseRowOrLogFailsIsStillReported();
    void probeFailedOnACardAfterTheWriterWasFound();
    void jsonLinesCarryTheDocumentedFields();
    void cardOfAKilledRunComesFirstAsInterrupted();
    void signalDuringACardFinishesItThenExits128PlusItsNumber_data();
    void signalDuringACardFinishesItThenExits128PlusItsNumber();
    void signalWhileLookingForTheWriterStopsAtOnceAndSaysSo();
    void recordThatCannotTakeARowSendsNothing_data();
    void recordThatCannotTakeARowSendsNothing();
    void badSettingsFileSendsNothing_data();
    void badSettingsFileSendsNothing();
    void namesTheSystemCannotReadBackSendNothing_data();
    void namesTheSystemCannotReadBackSendNothing();
    void writerLostDuringACardExitsThree_data();
    void writerLostDuringACardExitsThree();
    void portLockOfAProgramKilledWhileOpeningIsNoObstacle();
    void promptWaitsForEnterOnlyOnATerminal();
    void enterTypedAheadIsDiscardedAndQStops();
    void portEntryAndMarkerInTheUserFolderLogToTheStateFolder();
};

// Takes its rows from profileCases(), where each case carries a profile, perhaps a separate
// secrets file, and the whole frame expected for them in hex.
void TestWriteCardCli::profilesGiveTheWindowsFrame_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("secrets"); // a separate --secrets file when not empty
    QTest::addColumn<QString>("frame");

    for (const ProfileCase& c : profileCases())
        QTest::newRow(c.name) << c.profile << c.secrets << c.frame;
}

// Runs one card for each profile and compares the frame that reached the fake writer, byte for
// byte, with the expected one. The record and the secrets are then cut out of that same expected
// frame to check what the JSON line shows.
void TestWriteCardCli::profilesGiveTheWindowsFrame()
{
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, secrets);
    QFETCH(QString, frame);

    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    writeFile(rig.profile, profile);
    // Mode 0600 is needed wherever the file may hold a key or password: the program refuses
    // secrets that the group can read, as the rows with mode 0640 show.
    QVERIFY(setFileMode(rig.profile, 0600));
    QStringList args{"--profile", rig.profile, "--json"};
    if (!secrets.isEmpty()) {
        const QString path = rig.dir.filePath("site.secrets");
        writeFile(path, secrets);
        QVERIFY(setFileMode(path, 0600));
        args += QStringList{"--secrets", path};
    }
    QVERIFY(rig.run(args));
    QVERIFY2(rig.process.exitCode() == 0, qPrintable(rig.err));
    QCOMPARE(writer.frames.size(), 1);
    QCOMPARE(writer.frames.first().toHex().toUpper(), frame.toLatin1());
    // The record starts after three bytes of the frame and is 21 bytes long, so it takes bytes 3
    // to 23.
    const QByteArray record = QByteArray::fromHex(frame.toLatin1()).mid(3, 21);
    // The whole output parses as one object because one card was written; a second line would make
    // the parse fail and leave every field empty.
    const QJsonObject card = QJsonDocument::fromJson(rig.out.toUtf8()).object();
    QCOMPARE(card.value("record").toString(), Vorquell::maskedRecordText(record));
    // Positions here count hex digits of the frame. The record starts at digit 6, so the key, at
    // digit 10 of the record, is at 16 and takes 12 digits; the password, at digit 32 of the
    // record, is at 38 and takes 8.
    const QString key = frame.mid(16, 12);
    const QString password = frame.mid(38, 8);
    QVERIFY(!rig.out.contains(key) && !rig.out.contains(password));
}

// Each row spoils one thing. Rows whose file holds no secret use 0644, to show that the mode is
// not what is refused; the range row holds a key and so needs 0600 to get as far as the range
// check.
void TestWriteCardCli::badProfilesAndSecretsSendNothing_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("secrets"); // a separate --secrets file when not empty
    QTest::addColumn<int>("mode");           // of the file that holds the secrets, else of the profile
    QTest::addColumn<QStringList>("errors"); // "%1" stands for that file's path

    QTest::newRow("value out of its set")
        << QByteArray("[output]\nformat=wiegand99\n") << QByteArray() << 0644
        << QStringList{"%1", "format", "the value given is not one of"};
    QTest::newRow("key that does not apply") << QByteArray("[data]\nsource=serial-number\nsector=3\n")
                                             << QByteArray() << 0644 << QStringList{"%1", "sector"};
    QTest::newRow("secrets in a profile readable by the group")
        << QByteArray("[secrets]\npassword=13572468\n") << QByteArray() << 0640
        << QStringList{"%1", "chmod 600"};
    QTest::newRow("secrets file readable by the group")
        << QByteArray() << QByteArray("[secrets]\npassword=13572468\n") << 0640
        << QStringList{"%1", "chmod 600"};
    // A secret pasted in the wrong place must not come back in the message: the error gives the
    // section and line number instead of the key's name.
    QTest::newRow("a card key where a key's name goes")
        << QByteArray("[data]\nA1B2C3D4E5F6=\n") << QByteArray() << 0644
        << QStringList{"%1: [data] line 2: unknown key"};
    QTest::newRow("range the window rejects")
        << QByteArray("[data]\nsource=block\nfirst-byte=0\nlast-byte=9\n[secrets]\nkey=A1B2C3D4E5F6\n")
        << QByteArray() << 0600 << QStringList{"%1", QString::fromUtf8("数据块起始结束地址选择错误")};
}

// Input errors must be found before the port is touched and before the record is made, so the test
// expects status 2, no probe at the writer and no record file.
void TestWriteCardCli::badProfilesAndSecretsSendNothing()
{
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, secrets);
    QFETCH(int, mode);
    QFETCH(QStringList, errors);

    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    writeFile(rig.profile, profile);
    const QString csv = rig.dir.filePath("issued.csv");
    QStringList args{"--profile", rig.profile, "--issued", csv};
    QString named = rig.profile;
    if (!secrets.isEmpty()) {
        named = rig.dir.filePath("site.secrets");
        writeFile(named, secrets);
        args += QStringList{"--secrets", named};
    }
    // The mode goes on whichever file holds the secrets. With a separate secrets file the profile
    // keeps the mode it was made with, so the refusal can be about the secrets file alone.
    QVERIFY(setFileMode(named, mode));
    QVERIFY(rig.run(args));
    QCOMPARE(rig.process.exitCode(), 2);
    QVERIFY2(rig.err.startsWith("vorquell-write-card: "), qPrintable(rig.err));
    // Entries with \"%1\" become the path of the file at fault; entries without it are looked for
    // as they stand.
    for (const QString& error : errors)
        QVERIFY2(rig.err.contains(error.arg(named)), qPrintable(rig.err));
    QVERIFY(!rig.err.contains("13572468") && !rig.err.contains("A1B2C3D4E5F6"));
    QCOMPARE(writer.probes, 0);
    QVERIFY(!QFile::exists(csv));
}

// Follows one batch through all the places it leaves a trace: the output, the CSV record, the log,
// and the separate lister that reads the log back. The secrets must be missing from every one of
// them.
void TestWriteCardCli::batchOfThreeIsWrittenLoggedAndRecordedMasked()
{
    WriteCardRig rig;
    QVERIFY(rig.startSimulator());
    const QString csv = rig.dir.filePath("issued.csv");
    QVERIFY(rig.run({"--profile", rig.profile, "--count", "3", "--issued", csv}));
    QCOMPARE(rig.process.exitCode(), 0);
    QCOMPARE(lines(rig.out),
             (QStringList{"card 1 of 3: " + Written, "card 2 of 3: " + Written, "card 3 of 3: " + Written}));

    const QByteArray bytes = readFile(csv);
    const QList<QByteArray> rows = bytes.split('\n');
    QCOMPARE(rows.size(), 5); // header, three rows, nothing after the last CRLF
    QCOMPARE(rows.at(0), QByteArray("card,outcome,result,time,port,device,profile,record\r"));
    const QString device = rig.simulatorDevice();
    // Splitting at the line feed leaves the carriage return at the end of each row, which is why
    // the pattern ends in \\r. The profile's name holds a comma and quotes, so CSV puts the field
    // in quotes and doubles those inside. Group 2 is the zone of the time, hence device and record
    // are groups 3 and 4.
    for (int card = 1; card <= 3; ++card) {
        static const QRegularExpression row(QStringLiteral(
            "^(\\d),written,00,\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d),COM1,"
            "([^,]+),\"Site A, gate \"\"1\"\"\",(\\S+)\\r$"));
        const QRegularExpressionMatch match = row.match(QString::fromUtf8(rows.at(card)));
        QVERIFY2(match.hasMatch(), rows.at(card).constData());
        QCOMPARE(match.captured(1).toInt(), card);
        QCOMPARE(match.captured(3), device);
        QCOMPARE(match.captured(4), MaskedDefaultRecord);
    }

    // The window's log: the connection's probe, then six lines a card.
    const QStringList log = rig.logLines();
    QCOMPARE(log.size(), 2 + 3 * 6);
    QVERIFY(log.at(4).endsWith(";Sendhex ; AA20150102000000************40002808AA********00**03;"));
    QVERIFY(log.at(7).endsWith(";Recevhex ; 02 00 20 22 03;"));
    QVERIFY(!showsSecrets(rig.out + rig.err + bytes + log.join('\n')));

    // And the log lister finds the three cards in it.
    QProcess lister;
    // The lister is a separate program, found through a path the build defines. It reads the log
    // the batch has just left, so a change to the log's format that the lister cannot follow fails
    // here.
    lister.start(DECODE_FRAME_PATH,
                 {"--log", QDir(rig.dir.path()).entryInfoList({"*.Log"}).first().filePath()});
    QVERIFY(lister.waitForFinished(5000));
    QCOMPARE(lines(QString::fromUtf8(lister.readAllStandardOutput())).filter("  written (00)").size(), 3);
}

// Each outcome is written as the outcome's name, a colon and the result byte. Where the writer
// gave no result the part after the colon is empty, as in \"no-result:\". The message is what text
// mode prints for the same card.
void TestWriteCardCli::exitStatusFollowsTheCards_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QString>("message");

    QTest::newRow("written") << QStringList{} << QStringList{} << 0 << QStringList{"written:00"} << Written;
    // Three cards are asked for but one outcome is expected: without --keep-going a failed card
    // ends the batch. The next row adds the option and gets both of its two cards reported.
    QTest::newRow("writer reports failure, batch stops")
        << QStringList{"--result", "FF"} << QStringList{"--count", "3"} << 1 << QStringList{"write-failed:FF"}
        << Failed;
    QTest::newRow("failures with --keep-going")
        << QStringList{"--result", "FF"} << QStringList{"--count", "2", "--keep-going"} << 1
        << QStringList{"write-failed:FF", "write-failed:FF"} << Failed;
    QTest::newRow("unknown result") << QStringList{"--result", "01"} << QStringList{} << 1
                                    << QStringList{"unknown-result:01"} << Failed + "error";
    QTest::newRow("short reply") << QStringList{"--short-reply"} << QStringList{} << 1
                                 << QStringList{"no-result:"} << QString::fromUtf8("结果未知，卡可能已写入");
    // A start byte delayed by 1700 ms counts as one that never came, whereas the 800 ms used in
    // the signal tests is still waited for. A change to the program's time limit has to keep these
    // two on their own sides of it.
    QTest::newRow("start byte too late") << QStringList{"--start-delay", "1700"} << QStringList{} << 1
                                         << QStringList{"no-start-byte:"} << Failed;
}

// Runs every case twice, once with JSON lines and once with text, so that both forms agree on the
// number of cards and on the exit status.
void TestWriteCardCli::exitStatusFollowsTheCards()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, outcomes);
    QFETCH(QString, message);

    // A writer of its own for each run: a late start byte would answer the next run's probe.
    for (const bool json : {true, false}) {
        WriteCardRig rig;
        QVERIFY(rig.startSimulator(simulator));
        QVERIFY(rig.run(QStringList{"--profile", rig.profile, "--port", "1"} + args +
                        (json ? QStringList{"--json"} : QStringList{})));
        QCOMPARE(rig.process.exitCode(), exitCode);
        const QStringList out = lines(rig.out);
        QCOMPARE(out.size(), outcomes.size());
        for (int i = 0; i < out.size(); ++i) {
            if (json) {
                const QJsonObject object = QJsonDocument::fromJson(out.at(i).toUtf8()).object();
                // A null result reads as an empty string, which gives the bare colon in the
                // expected outcomes.
                QCOMPARE(object.value("outcome").toString() + ':' + object.value("result").toString(),
                         outcomes.at(i));
            } else {
                // The window's message for the outcome.
                QVERIFY2(out.at(i).endsWith(": " + message), qPrintable(out.at(i)));
            }
        }
    }
}

// A start that recovers a card reads the record from its end back to the card's intent, not the
// whole record: a record larger than the memory the program may have is recovered all the same.
void TestWriteCardCli::recoveryReadsOnlyTheRecordsEnd()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves terabytes of address space: no memory limit fits it");
#endif
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    const QString csv = rig.dir.filePath("issued.csv");
    const QStringList args{"--profile", rig.profile, "--port", "1", "--no-prompt", "--issued", csv};
    // This run supplies a genuine row to build the journal from, so that header, device, profile
    // and record are exactly what the program itself writes.
    QVERIFY(rig.run(args));
    QCOMPARE(rig.process.exitCode(), 0);
    const QList<QByteArray> lines = readFile(csv).split('\n');
    // The card a killed run left on the writer: its intent in a journal, begun after the row.
    QByteArray intent = lines.at(1);
    // An intent is a row whose outcome is still open: it says interrupted and has an empty result
    // field. If the card never gets a better row, this is the one that is recorded.
    intent.replace(",written,00,", ",interrupted,,");
    // The intent is a copy of the first run's row, so apart from outcome and result its time is
    // what tells the two cards apart. One second ahead places it after the row already in the
    // record.
    const QByteArray time = QDateTime::currentDateTimeUtc().addSecs(1).toString(Qt::ISODateWithMs).toLatin1();
    intent.replace(intent.indexOf("2"), time.size(), time); // the card number is 1: the time is the first 2
    // The journal lies beside the record, under the record's name with .pending. and a suffix. It
    // is the header and the intent; both pieces still carry their carriage return from the split,
    // so adding a line feed completes each line.
    writeFile(csv + ".pending.1.test", lines.at(0) + "\n" + intent + "\n");
    {
        // Rows of 300 MB, a hole in the file: they cost no disk, only the reading.
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Growing the file leaves a gap of 300,000,000 zero bytes, and the CRLF written after it
        // closes the row, so the next row starts on a line of its own.
        QVERIFY(file.resize(file.size() + 300'000'000));
        QVERIFY(file.seek(file.size()));
        QVERIFY(file.write("\r\n") == 2);
    }
    // The modifier runs in the child before the program starts, so the test itself keeps its
    // memory. At 200,000,000 bytes the limit is below the size of the gap: loading the record
    // whole cannot succeed.
    rig.process.setChildProcessModifier([] { limitAddressSpaceForGood(200'000'000); });
    QVERIFY(rig.run(args, 30000));
    // Status 4 says that this run's card was written but an earlier card was found interrupted. A
    // normal exit is checked as well, since a program out of memory would more likely abort.
    QVERIFY2(rig.process.exitStatus() == QProcess::NormalExit && rig.process.exitCode() == 4,
             qPrintable(rig.err));
    // One frame from each run: recovering a card writes its row and sends nothing to the writer.
    QCOMPARE(writer.frames.size(), 2);
    QFile record(csv);
    // The test reads the last 1000 bytes rather than the whole file, which would bring the 300 MB
    // into its own memory. Both new rows fit in that piece.
    QVERIFY(record.open(QIODevice::ReadOnly) && record.seek(record.size() - 1000));
    const QByteArray end = record.readAll();
    QVERIFY2(end.contains(",interrupted,,") && end.contains(",written,00,"), end.constData());
}

// The disk took the card's journal but not its row: the next start records the card as written,
// as the writer answered, not as interrupted, and says its row could not be kept then.
void TestWriteCardCli::aRowThatCouldNotBeKeptIsRecordedWithItsOutcomeAtTheNextStart()
{
    // Logging is off, so that the file size limit set further down meets the record and not a log.
    WriteCardRig rig(false);
    QVERIFY(rig.startSimulator());
    const QString csv = rig.dir.filePath("issued.csv");
    const QStringList args{"--profile", rig.profile, "--port", "1", "--no-prompt", "--issued", csv};
    // Five rows make the record longer than a journal with its two. The limit is then put 10 bytes
    // above the record's size, and a row needs far more than 10 bytes.
    QVERIFY(rig.run(args + QStringList{"--count", "5"}));
    QCOMPARE(rig.process.exitCode(), 0);
    // Room for a journal, whose two rows are shorter than the record's five, but not for a row.
    const qint64 full = QFileInfo(csv).size() + 10;
    rig.process.setChildProcessModifier([full] { limitFileSizeForGood(full); });
    QVERIFY(rig.run(args));
    QCOMPARE(rig.process.exitCode(), 3);
    QVERIFY2(rig.err.contains("card 1 was written but could not be recorded"), qPrintable(rig.err));

    // An empty modifier lifts the limit for the next start, as if room had been made on the disk.
    rig.process.setChildProcessModifier({});
    QVERIFY(rig.run(args));
    // Status 0 and not 4: the journal held the writer's answer, so nothing about the earlier card
    // is in doubt.
    QVERIFY2(rig.process.exitCode() == 0, qPrintable(rig.err));
    QVERIFY2(rig.err.contains("its row could not be kept then, recorded now in " + csv + " as written"),
             qPrintable(rig.err));
    const QList<QStringList> rows = issuedRows(readFile(csv));
    // Five rows from the first run, one recovered and one for the card of this run make seven. The
    // recovered row, at index 5, goes in before the new card's; both are card 1 of their own run.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.at(5).mid(0, 3), (QStringList{"1", "written", "00"}));
    QCOMPARE(rows.at(6).mid(0, 3), (QStringList{"1", "written", "00"}));
}

// A journal cut off in the middle of its row cannot say which card it was for. The program must
// neither invent a row from it nor delete it: it renames the file, tells the operator both names,
// and goes on with the run.
void TestWriteCardCli::aJournalHoldingNoWholeCardIsKeptAsideAndTold()
{
    WriteCardRig rig(false);
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    const QString csv = rig.dir.filePath("issued.csv");
    const QStringList args{"--profile", rig.profile, "--port", "1", "--no-prompt", "--issued", csv};
    QVERIFY(rig.run(args));
    const QString journal = csv + ".pending.1.test";
    // The header is complete but the row breaks off inside its second field, with no line end.
    writeFile(journal, readFile(csv).split('\n').first() + "\n1,interr");
    QVERIFY(rig.run(args));
    QVERIFY2(rig.process.exitCode() == 0, qPrintable(rig.err));
    QVERIFY2(rig.err.contains(journal +
                              ": a journal that holds no whole card (cut short, or too large), kept aside "
                              "as " +
                              csv + ".unusable.1.test"),
             qPrintable(rig.err));
    QVERIFY(!QFile::exists(journal));
    // The file moved aside keeps its content to the last byte, and its name keeps the suffix:
    // .pending.1.test becomes .unusable.1.test. The record has one row from each of the two runs
    // and none for the torn journal.
    QVERIFY(readFile(csv + ".unusable.1.test").endsWith("\n1,interr"));
    QCOMPARE(issuedRows(readFile(csv)).size(), 2);
}

// The link leads to a file that does not exist, so following it would look like no journal at all.
// A FIFO would hold up a plain open for reading until someone wrote to it.
void TestWriteCardCli::aJournalThatIsNoFileIsNamed_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("why");
    QTest::newRow("symbolic link") << false << "is a symbolic link, not a journal this program made";
    QTest::newRow("FIFO") << true << "not a regular file, not a journal this program made";
}

// Something other than a journal at a journal's name stops the start, and the message names it,
// not the record.
void TestWriteCardCli::aJournalThatIsNoFileIsNamed()
{
    QFETCH(bool, fifo);
    QFETCH(QString, why);
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    const QString csv = rig.dir.filePath("issued.csv");
    const QString journal = csv + ".pending.1.test";
    QVERIFY(fifo ? makeFifo(journal) : QFile::link(rig.dir.filePath("elsewhere"), journal));
    QVERIFY(rig.run({"--profile", rig.profile, "--port", "1", "--no-prompt", "--issued", csv}));
    // Status 3, as for a record that cannot be used, and no probe: what the name holds might
    // concern a card left on the writer, so no new card is begun.
    QCOMPARE(rig.process.exitCode(), 3);
    QVERIFY2(rig.err.contains(journal + " (a journal of the issuance record " + csv + "): " + why),
             qPrintable(rig.err));
    QCOMPARE(writer.probes, 0);
}

// Files under /proc and /sys can call themselves regular while their size says nothing about what
// a read returns. The rows cover both options that read a file, with one that blocks and others
// that end.
void TestWriteCardCli::kernelFilesAreRefusedUnread_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    // A read of /proc/kmsg waits for the kernel's next message: for ever, as root.
    QTest::newRow("profile that never ends") << "--profile"
                                             << "/proc/kmsg";
    QTest::newRow("secrets that never end") << "--secrets"
                                            << "/proc/kmsg";
    QTest::newRow("profile that calls itself regular") << "--profile"
                                                       << "/proc/self/status";
    QTest::newRow("secrets in /sys") << "--secrets"
                                     << "/sys/kernel/uevent_seqnum";
}

void TestWriteCardCli::kernelFilesAreRefusedUnread()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    const QStringList args = option == "--profile"
                                 ? QStringList{"--profile", file, "--port", "1"}
                                 : QStringList{"--profile", rig.profile, "--secrets", file, "--port", "1"};
    // The time limit is part of the test: a program that began reading /proc/kmsg as root would
    // still be waiting when the ten seconds ran out.
    QVERIFY2(rig.run(args, 10000), "the read did not return");
    QCOMPARE(rig.process.exitCode(), 2);
    // Only root may open /proc/kmsg; anyone else is refused by the system first.
    const QString why =
        file == "/proc/kmsg" && !isRoot() ? "Permission denied" : "a file of the kernel's /proc or /sys";
    QVERIFY2(rig.err.contains(file + ": ") && rig.err.contains(why), qPrintable(rig.err));
    QCOMPARE(writer.probes, 0);
}

// Each error text quotes the argument as it was given. For \" 3\" that makes two blanks after
// --count, one of the message and one of the value itself.
void TestWriteCardCli::badArgumentsSendNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("no profile") << QStringList{} << "--profile FILE is required";
    QTest::newRow("no cards") << QStringList{"--count", "0"} << "--count 0";
    QTest::newRow("count not a number") << QStringList{"--count", "3x"} << "--count 3x";
    QTest::newRow("count with a blank") << QStringList{"--count", " 3"} << "--count  3";
    QTest::newRow("empty record path") << QStringList{"--issued", ""} << "--issued wants a file";
    QTest::newRow("port beyond the window's") << QStringList{"--port", "13"} << "--port 13";
    QTest::newRow("unknown option") << QStringList{"--force"} << "Unknown option 'force'";
    QTest::newRow("stray argument") << QStringList{"site.ini"} << "unexpected argument 'site.ini'";
}

// Checks that a wrong command line ends with status 2, an error that names the argument, nothing
// on standard output and no probe sent to the simulator.
void TestWriteCardCli::badArgumentsSendNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    WriteCardRig rig;
    QVERIFY(rig.startSimulator());
    // A valid profile is added so that the argument under test is the one thing wrong. The row
    // about the missing profile must go without it, and the stray argument is reported even though
    // no profile is given.
    if (!args.contains("site.ini") && !error.startsWith("--profile"))
        args += QStringList{"--profile", rig.profile};
    QVERIFY(rig.run(args));
    QCOMPARE(rig.process.exitCode(), 2);
    QVERIFY2(rig.err.startsWith("vorquell-write-card: ") && rig.err.contains(error), qPrintable(rig.err));
    QCOMPARE(rig.out, QString());
    // The simulator is another process, and its output arrives with some delay. The short wait
    // gives a probe sent by mistake time to show up before its absence is checked.
    QTest::qWait(50);
    rig.simOutput += rig.sim.readAllStandardOutput();
    QVERIFY2(!rig.simOutput.contains("probe"), rig.simOutput.constData());
}

// Each row is another way of having no writer. The reason is the part of the message that must
// tell the cases apart, such as the byte answered in place of 06 or the number of the process that
// holds the port.
void TestWriteCardCli::noWriterExitsThree_data()
{
    QTest::addColumn<QStringList>("simulator"); // empty: no simulator
    QTest::addColumn<bool>("held");             // COM1 is a pty this test holds open
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason"); // part of the window's reason after "串口打开失败："
    QTest::newRow("silent writer") << QStringList{"--silent"} << false << "1"
                                   << "对握手 02 没有应答";
    QTest::newRow("wrong answer to the probe") << QStringList{"--probe-reply", "15"} << false << "1"
                                               << "应答了 15 而不是 06";
    QTest::newRow("nothing behind the port's entry") << QStringList{} << false << "2"
                                                     << "COM2 条目";
    // The holder is the test's own process, so the number expected in the message is the one
    // getpid() gives here.
    QTest::newRow("port held by another process")
        << QStringList{} << true << "1" << QString("（pid %1）").arg(getpid());
    QTest::newRow("search finds no writer") << QStringList{} << false << "AUTO"
                                            << "自动搜索 COM1–COM12 没有找到读卡器";
    // Named as itself, not as the COM1 entry that happens to lead nowhere too.
    QTest::newRow("no such device path")
        << QStringList{} << false << missingDevice("ttyUSB9") << "：" + missingDevice("ttyUSB9") + "不存在";
}

// All cases end with status 3, an explanation on standard error, nothing on standard output and a
// record without a byte in it.
void TestWriteCardCli::noWriterExitsThree()
{
    QFETCH(QStringList, simulator);
    QFETCH(bool, held);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    WriteCardRig rig;
    // Every port number leads somewhere the test owns: no system port is ever tried.
    for (int n = 1; n <= 12; ++n)
        QVERIFY(QFile::link("/nonexistent/tty" + QString::number(n),
                            rig.dir.filePath(QStringLiteral("COM%1").arg(n))));
    if (!simulator.isEmpty()) {
        // The dead COM1 link goes first, since a link cannot be made over an existing name and
        // COM1 has to lead to the simulator.
        QVERIFY(QFile::remove(rig.dir.filePath("COM1")));
        QVERIFY(rig.startSimulator(simulator));
    }
    PtyPair pty;
    QSerialPort holder(pty.slavePath());
    if (held) {
        QVERIFY(QFile::remove(rig.dir.filePath("COM1")));
        QVERIFY(QFile::link(pty.slavePath(), rig.dir.filePath("COM1")));
        // Opening the port here takes it as another program would. The holder stays in scope until
        // the test ends, so the port is still held while the writer runs.
        QVERIFY(holder.open(QIODevice::ReadWrite));
    }
    const QString csv = rig.dir.filePath("issued.csv");
    QVERIFY(rig.run({"--profile", rig.profile, "--port", port, "--issued", csv}));
    QCOMPARE(rig.process.exitCode(), 3);
    // In the window's words: one line, or for a search one line a port it tried.
    const int lines = port == "AUTO" ? 1 + 12 : 1;
    QVERIFY2(rig.err.startsWith("vorquell-write-card: 串口打开失败：") && rig.err.contains(reason) &&
                 rig.err.count('\n') == lines,
             qPrintable(rig.err));
    QCOMPARE(rig.out, QString());
    QCOMPARE(readFile(csv), QByteArray());
}

void TestWriteCardCli::cardWhoseRowOrLogFailsIsStillReported_data()
{
    // The file size limit stands in for a full file system: the port's lock file and what comes
    // before the failing card fit, the next row or log line does not.
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("failingCard");
    QTest::addColumn<QString>("told");
    // The header with its CRLF takes 53 bytes and a row about 120. Card 1 brings the record to
    // some 173 bytes, under the limit of 250; card 2 would need about 293 and fails.
    QTest::newRow("record full at card 2")
        << false << true << 250 << 2 << "card 2 was written but could not be recorded: ";
    QTest::newRow("log full once the frame is out")
        << true << false << 140 << 1
        << "card 1 was written but its exchange could not be logged: cannot write the log file";
}

// Whoever reads the output must learn that the card carries the configuration, then why the run
// stopped.
void TestWriteCardCli::cardWhoseRowOrLogFailsIsStillReported()
{
    QFETCH(bool, log);
    QFETCH(bool, record);
    QFETCH(int, bytes);
    QFETCH(int, failingCard);
    QFETCH(QString, told);
    // The port's lock file (about 100 bytes and the host's name) must fit under the limit.
    if (log && QSysInfo::machineHostName().size() > 30)
        QSKIP("the host's name makes the port's lock file larger than the log's first lines");
    // The log is on just for the row that tests it. With both on, it would be unclear which file
    // had met the limit.
    WriteCardRig rig(log);
    QVERIFY(rig.startSimulator());
    rig.process.setChildProcessModifier([bytes] { limitFileSizeForGood(bytes); });
    QStringList args{"--profile", rig.profile, "--port", "1", "--count", "3"};
    if (record)
        args << "--issued" << rig.dir.filePath("issued.csv");
    QVERIFY(rig.run(args));
    QCOMPARE(rig.process.exitCode(), 3);
    // The output must report cards up to and including the one whose row or log line failed, all
    // as written. With failingCard 2 out of 3 that is two lines; card 3 is never begun.
    QStringList expected;
    for (int card = 1; card <= failingCard; ++card)
        expected << QString("card %1 of 3: ").arg(card) + Written;
    QCOMPARE(lines(rig.out), expected);
    QVERIFY2(rig.err.contains(told), qPrintable(rig.err));
    if (log) {
        // The line that did not fit was cut back, not left torn.
        const QStringList logs = QDir(rig.dir.path()).entryList({"*.Log"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QByteArray bytes = readFile(rig.dir.filePath(logs.first()));
        QVERIFY2(bytes.endsWith("\r\n"), bytes.right(40).constData());
    }
}

// A failed probe means two things. At the start it means no writer and status 3; once the writer
// has answered, it is the failure of one card, with status 1 and an outcome of its own.
void TestWriteCardCli::probeFailedOnACardAfterTheWriterWasFound()
{
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    // The connection's probe is answered, the card's is not.
    QObject::connect(&writer.pty(), &PtyPair::bytesReceived, &writer, [&writer] {
        if (writer.probes == 1)
            writer.probeAnswer = {};
    });
    QVERIFY(rig.run({"--profile", rig.profile, "--json", "--count", "2"}));
    QCOMPARE(rig.process.exitCode(), 1);
    QCOMPARE(lines(rig.out).size(), 1);
    const QJsonObject card = QJsonDocument::fromJson(rig.out.toUtf8()).object();
    QCOMPARE(card.value("outcome").toString(), QStringLiteral("probe-failed"));
    // The field must be there and be null: a missing field reads as undefined, for which isNull()
    // is false.
    QVERIFY(card.value("result").isNull());
    QCOMPARE(writer.probes, 2);
    QVERIFY(writer.frames.isEmpty());
    QCOMPARE(rig.logLines().size(), 3); // probe, answer; probe
}

// Pins the form that readers of the JSON lines depend on: eight fields and no more, the time with
// milliseconds and zone, and nothing on standard error when all goes well.
void TestWriteCardCli::jsonLinesCarryTheDocumentedFields()
{
    WriteCardRig rig;
    QVERIFY(rig.startSimulator());
    const QString device = rig.simulatorDevice();
    const QStringList fields{"card", "outcome", "result", "time", "port", "device", "profile", "record"};
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));

    QVERIFY(rig.run({"--profile", rig.profile, "--json", "--count", "2"}));
    QCOMPARE(rig.process.exitCode(), 0);
    const QStringList out = lines(rig.out);
    QCOMPARE(out.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject object = QJsonDocument::fromJson(out.at(i).toUtf8()).object();
        QCOMPARE(object.keys().size(), fields.size());
        // The order of fields is checked on the raw text, because a parsed QJsonObject sorts its
        // keys and no longer knows it.
        QVERIFY2(out.at(i).startsWith("{\"card\":" + QString::number(i + 1) + ",\"outcome\":\"written\","),
                 qPrintable(out.at(i)));
        QVERIFY2(iso.match(object.value("time").toString()).hasMatch(), qPrintable(out.at(i)));
        QCOMPARE(object.value("result").toString(), QStringLiteral("00"));
        QCOMPARE(object.value("port").toString(), QStringLiteral("COM1"));
        QCOMPARE(object.value("device").toString(), device);
        QCOMPARE(object.value("profile").toString(), QStringLiteral("Site A, gate \"1\""));
        QCOMPARE(object.value("record").toString(), MaskedDefaultRecord);
    }
    QCOMPARE(rig.err, QString());

    // A device given by its path has no port number.
    QVERIFY(rig.run({"--profile", rig.profile, "--json", "--port", rig.dir.filePath("COM1")}));
    const QJsonObject byPath = QJsonDocument::fromJson(rig.out.toUtf8()).object();
    QVERIFY(byPath.value("port").isNull());
    // The path given was the COM1 link, yet the device reported is the one behind it, the same as
    // when the port is given by number.
    QCOMPARE(byPath.value("device").toString(), device);
}

// With --json a card that a killed run left on the writer is an object too, before this run's
// cards: a reader of the output alone learns of it.
void TestWriteCardCli::cardOfAKilledRunComesFirstAsInterrupted()
{
    WriteCardRig rig;
    QVERIFY(rig.startSimulator({"--start-delay", "300"}));
    const QString csv = rig.dir.filePath("issued.csv");
    const QStringList args{"--profile", rig.profile, "--json", "--issued", csv};
    // The delay of 300 ms after the frame leaves time to kill the program while the card's outcome
    // is still open. The simulator's \"frame ok\" shows that the writer has the frame.
    rig.start(args);
    QVERIFY(rig.simulatorSaid("frame ok"));
    const qint64 killed = rig.process.processId();
    QVERIFY(sendSignal(killed, SIGKILL));
    QVERIFY(rig.finish());
    // A killed program cannot remove its port lock. Clearing it here keeps this test to the
    // recovery of the card.
    removePortLockLeftBy(rig.simulatorDevice(), killed);
    QVERIFY(rig.simulatorSaid("start byte 02 sent")); // it can take a probe again

    QVERIFY(rig.run(args));
    // This run's own card succeeds; the status is 4 because of the earlier one. Both objects say
    // card 1, each counted within its own run, and the outcome tells them apart.
    QVERIFY2(rig.process.exitCode() == 4, qPrintable(rig.err));
    const QStringList out = lines(rig.out);
    QCOMPARE(out.size(), 2);
    const QJsonObject earlier = QJsonDocument::fromJson(out.at(0).toUtf8()).object();
    QVERIFY2(out.at(0).startsWith("{\"card\":1,\"outcome\":\"interrupted\",\"result\":null,"),
             qPrintable(out.at(0)));
    QCOMPARE(earlier.value("device").toString(), rig.simulatorDevice());
    QCOMPARE(earlier.value("record").toString(), MaskedDefaultRecord);
    QVERIFY2(out.at(1).startsWith("{\"card\":1,\"outcome\":\"written\","), qPrintable(out.at(1)));
    QVERIFY(rig.err.contains("card 1 of an earlier run"));
    QVERIFY(readFile(csv).contains("\r\n1,interrupted,,"));
}

// The three signals by which a run is usually ended from outside. The statuses expected are 130
// for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
void TestWriteCardCli::signalDuringACardFinishesItThenExits128PlusItsNumber_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
}

// Once the frame is out, the card may be changed whatever the program does, so a signal has to
// wait for the writer's result. The card is then reported, recorded and logged in full, and cards
// 2 and 3 are not begun.
void TestWriteCardCli::signalDuringACardFinishesItThenExits128PlusItsNumber()
{
    QFETCH(int, signalNumber);
    WriteCardRig rig;
    QVERIFY(rig.startSimulator({"--start-delay", "800"}));
    const QString csv = rig.dir.filePath("issued.csv");
    rig.start({"--profile", rig.profile, "--count", "3", "--issued", csv});
    QVERIFY(rig.simulatorSaid("frame ok"));
    QVERIFY(sendSignal(rig.process.processId(), signalNumber));
    QVERIFY(rig.finish());
    // A normal exit shows that the program handled the signal itself; a process ended by the
    // signal would be reported as crashed.
    QCOMPARE(rig.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.process.exitCode(), 128 + signalNumber);
    QCOMPARE(lines(rig.out), QStringList{"card 1 of 3: " + Written});
    QCOMPARE(readFile(csv).count("\r\n"), 2); // header and the card
    const QStringList log = rig.logLines();
    QCOMPARE(log.size(), 2 + 6);
    QVERIFY(log.last().endsWith(";Recevhex ; 02 00 20 22 03;"));
}

// Here nothing has been sent that a card could carry, so there is nothing to finish and the signal
// must cut the wait for the probe's answer short.
void TestWriteCardCli::signalWhileLookingForTheWriterStopsAtOnceAndSaysSo()
{
    WriteCardRig rig;
    FakeWriter writer;
    writer.probeAnswer.clear(); // silent: the probe would wait out its 1.5 s
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    QElapsedTimer sinceSignal;
    QObject::connect(&writer.pty(), &PtyPair::bytesReceived, &writer, [&rig, &sinceSignal] {
        // The timer also serves as the mark that the signal has gone out: it becomes valid at the
        // first bytes, and later bytes send no second signal.
        if (!sinceSignal.isValid()) {
            sinceSignal.start();
            sendSignal(rig.process.processId(), SIGTERM);
        }
    });
    rig.start({"--profile", rig.profile});
    QVERIFY(rig.finish());
    QVERIFY(sinceSignal.isValid());
    // The time is measured from the signal to the end of the process. Waiting out the probe would
    // take it to 1.5 s.
    QVERIFY2(sinceSignal.elapsed() < 1500, "the probe's wait was not cut short");
    QCOMPARE(rig.process.exitCode(), 128 + SIGTERM);
    QVERIFY2(rig.err.contains("stopped by signal 15 while looking for the card writer; nothing sent"),
             qPrintable(rig.err));
    QCOMPARE(writer.probes, 1);
    QVERIFY(writer.frames.isEmpty());
}

// Two files that rows must not be added to: one that belongs to the kernel, and an existing one
// whose first line is not the record's header.
void TestWriteCardCli::recordThatCannotTakeARowSendsNothing_data()
{
    QTest::addColumn<QString>("record"); // "%1" stands for the test's folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file of /proc") << "/proc/self/status" << QByteArray() << "/proc";
    QTest::newRow("another program's file")
        << "%1/issued.csv" << QByteArray("name,amount\r\nrent,500\r\n") << "header";
}

// The record is checked before the port is opened, so a card is never written without a place for
// its row. The foreign file must also come through unchanged.
void TestWriteCardCli::recordThatCannotTakeARowSendsNothing()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    record = record.arg(rig.dir.path());
    if (!content.isEmpty())
        writeFile(record, content);
    QVERIFY(rig.run({"--profile", rig.profile, "--issued", record}));
    QCOMPARE(rig.process.exitCode(), 3);
    QVERIFY2(rig.err.contains(reason), qPrintable(rig.err));
    QCOMPARE(writer.probes, 0);
    if (!content.isEmpty())
        QCOMPARE(readFile(record), content);
}

// The mode column has two special values: 0 makes a file its owner cannot read, and -1 makes a
// symbolic link to nothing in place of a file. The first password has seven digits where eight are
// wanted, and \"cardkey\" differs from \"cardKey\" just in its case.
void TestWriteCardCli::badSettingsFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("mode");
    QTest::newRow("password a digit short") << QByteArray("[builtin]\nconfigPassword=FEDCBA9\n") << 0600;
    QTest::newRow("key not hex") << QByteArray("[builtin]\ncardKey=5D27A9C3E14G\n") << 0600;
    QTest::newRow("unreadable") << QByteArray("[builtin]\nconfigPassword=FEDCBA98\n") << 0;
    // A misspelt name would leave the documented default on the card.
    QTest::newRow("misspelt group") << QByteArray("[bulitin]\ncardKey=0123456789AB\n") << 0600;
    QTest::newRow("misspelt key") << QByteArray("[builtin]\ncardkey=0123456789AB\n") << 0600;
    QTest::newRow("key outside a group") << QByteArray("cardKey=0123456789AB\n") << 0600;
    QTest::newRow("symbolic link to nothing") << QByteArray() << -1;
    QTest::newRow("a card key as a group's name") << QByteArray("[A1B2C3D4E5F6]\nx=1\n") << 0600;
}

// A settings file that is there but cannot be used as written stops the run with status 2. Going
// on with the defaults would give cards a key or password the site did not choose.
void TestWriteCardCli::badSettingsFileSendsNothing()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, mode);
    if (mode == 0 && isRoot())
        QSKIP("root reads a file of mode 000");
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    QVERIFY(QDir(rig.dir.path()).mkpath("config/Vorquell"));
    const QString file = rig.dir.filePath("config/Vorquell/MasterCardWriter.conf");
    if (mode < 0) {
        QVERIFY(QFile::link(rig.dir.filePath("config/Vorquell/gone.conf"), file));
    } else {
        writeFile(file, settings);
        QVERIFY(setFileMode(file, mode));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program at the folder made above, so that it reads this file and not the settings
    // of whoever runs the tests.
    environment.insert("XDG_CONFIG_HOME", rig.dir.filePath("config"));
    rig.process.setProcessEnvironment(environment);
    QVERIFY(rig.run({"--profile", rig.profile}));
    QCOMPARE(rig.process.exitCode(), 2);
    QVERIFY2(rig.err.contains(file) && rig.err.contains("; nothing sent"), qPrintable(rig.err));
    // It stops: a built-in value stands in for nothing.
    QVERIFY2(!rig.err.contains("built-in"), qPrintable(rig.err));
    // A secret in the wrong place is not repeated.
    QVERIFY2(!rig.err.contains("A1B2C3D4E5F6"), qPrintable(rig.err));
    QCOMPARE(writer.probes, 0);
}

void TestWriteCardCli::namesTheSystemCannotReadBackSendNothing_data()
{
    // A shell command run with $0 the program, $1 the profile, $2 the rig's folder and $FF the
    // byte 0xFF, which is no UTF-8: as text it would read as U+FFFD and name another file.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("said");

    QTest::newRow("--issued") << R"(exec "$0" --profile "$1" --issued "$2/r${FF}.csv")"
                              << "is not valid UTF-8";
    QTest::newRow("--profile") << R"(exec "$0" --profile "$2/p${FF}.ini")"
                               << "is not valid UTF-8";
    QTest::newRow("XDG_STATE_HOME") << R"(XDG_STATE_HOME="$2/st${FF}" exec "$0" --profile "$1")"
                                    << "XDG_STATE_HOME is not valid UTF-8";
    QTest::newRow("XDG_CONFIG_HOME") << R"(XDG_CONFIG_HOME="$2/cf${FF}" exec "$0" --profile "$1")"
                                     << "XDG_CONFIG_HOME is not valid UTF-8";
}

// Such names have to be refused before any file is made, so the folder's listing is taken before
// the run and compared after it.
void TestWriteCardCli::namesTheSystemCannotReadBackSendNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, said);

    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    const QStringList before = QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The shell is needed because a QString cannot carry the lone byte 0xFF to a program's
    // arguments. printf makes it from octal 377, and exec puts the writer in the shell's place, so
    // the exit status read is the writer's own.
    rig.process.setProgram("/bin/sh");
    rig.process.setArguments(
        {"-c", "FF=$(printf '\\377'); " + command, rig.program, rig.profile, rig.dir.path()});
    rig.process.start();
    QVERIFY(rig.finish());
    QCOMPARE(rig.process.exitCode(), 2);
    QVERIFY2(rig.err.contains(said) && rig.err.contains("vorquell-write-card: "), qPrintable(rig.err));
    QCOMPARE(writer.probes, 0);
    // Nothing made under a name the operator did not give.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestWriteCardCli::writerLostDuringACardExitsThree_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("json") << true;
    QTest::newRow("text") << false;
}

// The frame was out: the card may be written, and the operator is told to look at it.
void TestWriteCardCli::writerLostDuringACardExitsThree()
{
    QFETCH(bool, json);
    WriteCardRig rig;
    QVERIFY(rig.startSimulator({"--start-delay", "800"}));
    const QString csv = rig.dir.filePath("issued.csv");
    // --keep-going is for cards that fail, not for a port that is gone: with it and three cards
    // asked for, the run still ends after the first with status 3.
    QStringList arguments{"--profile", rig.profile, "--count", "3", "--keep-going", "--issued", csv};
    if (json)
        arguments << "--json";
    rig.start(arguments);
    QVERIFY(rig.simulatorSaid("frame ok"));
    rig.sim.kill(); // the line goes with the simulator
    QVERIFY(rig.finish());
    QCOMPARE(rig.process.exitCode(), 3);
    if (json) {
        // Parsing the output as a single object also shows that cards 2 and 3 printed no line.
        const QJsonObject card = QJsonDocument::fromJson(rig.out.toUtf8()).object();
        QCOMPARE(card.value("outcome").toString(), QStringLiteral("port-lost"));
    } else {
        QCOMPARE(rig.out, QString::fromUtf8("card 1 of 3: 结果未知：写卡时串口断开，请检查这张卡\n"));
    }
    QVERIFY(readFile(csv).contains("\r\n1,port-lost,,"));
}

// A program killed between making the port's lock file and writing its number in it leaves an
// empty lock that QSerialPort would honour for half a minute.
void TestWriteCardCli::portLockOfAProgramKilledWhileOpeningIsNoObstacle()
{
    WriteCardRig rig;
    QVERIFY(rig.startSimulator());
    const QString lock = serialPortLockFile(rig.simulatorDevice());
    if (lock.isEmpty())
        QSKIP("no lock folder may be written");
    const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock); });
    QFile empty(writeFile(lock, {}));
    // QFile can change the times of an open file only. The lock is made five seconds old: past the
    // moment in which a program would still be filling it, and well within the half minute for
    // which it would be honoured.
    QVERIFY(empty.open(QIODevice::ReadWrite));
    QVERIFY(empty.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    empty.close();

    QVERIFY(rig.run({"--profile", rig.profile, "--port", "1", "--no-prompt"}));
    QVERIFY2(rig.process.exitCode() == 0, qPrintable(rig.err));
    // The simulator's line may have been collected during the run or may still be on its way, so
    // the output so far is looked at before waiting for more.
    QVERIFY(rig.simOutput.contains("frame ok") || rig.simulatorSaid("frame ok"));
}

// Checks that each card waits for its own Enter when standard input is a terminal, and that no
// question is asked with --no-prompt, whether there is a terminal or not.
void TestWriteCardCli::promptWaitsForEnterOnlyOnATerminal()
{
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    PtyPair terminal;
    rig.process.setStandardInputFile(terminal.slavePath());
    rig.start({"--profile", rig.profile, "--count", "2"});

    QByteArray err;
    // Each read empties the pipe, so the pieces are added up in err; the prompt may come in parts
    // over several tries of the macro.
    QTRY_VERIFY_WITH_TIMEOUT((err += rig.process.readAllStandardError()).contains("card 1 of 2"), 5000);
    // Time for a card begun too early to show itself. One probe at this point means the writer was
    // found but no card has started.
    QTest::qWait(200);
    QCOMPARE(writer.probes, 1); // the connection's, and no card before Enter
    terminal.write("\n");
    QTRY_COMPARE_WITH_TIMEOUT(writer.frames.size(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT((err += rig.process.readAllStandardError()).contains("card 2 of 2"), 5000);
    terminal.write("\n");
    QVERIFY(rig.finish());
    QCOMPARE(rig.process.exitCode(), 0);
    QCOMPARE(writer.frames.size(), 2);

    // --no-prompt on a terminal, and no terminal at all: no question.
    for (const bool onTerminal : {true, false}) {
        rig.process.setStandardInputFile(onTerminal ? terminal.slavePath() : QProcess::nullDevice());
        QVERIFY(rig.run({"--profile", rig.profile, "--count", "2", "--no-prompt"}));
        QCOMPARE(rig.process.exitCode(), 0);
        QVERIFY2(!rig.err.contains("Place card"), qPrintable(rig.err));
    }
    // Two frames from the prompted run and two from each of the two runs without a prompt.
    QCOMPARE(writer.frames.size(), 6);
}

// An Enter pressed before the question was asked says nothing about the next card being in place,
// so it must not start one. The test also covers q, which ends the batch between cards.
void TestWriteCardCli::enterTypedAheadIsDiscardedAndQStops()
{
    WriteCardRig rig;
    FakeWriter writer;
    QVERIFY(QFile::link(writer.slavePath(), rig.dir.filePath("COM1")));
    PtyPair terminal;
    rig.process.setStandardInputFile(terminal.slavePath());
    rig.start({"--profile", rig.profile, "--count", "3"});

    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += rig.process.readAllStandardError()).contains("card 1 of 3"), 5000);
    terminal.write("\n");
    QTest::qWait(10);
    terminal.write("\n"); // a second press while card 1 is written
    QTRY_VERIFY_WITH_TIMEOUT((err += rig.process.readAllStandardError()).contains("card 2 of 3"), 5000);
    // Had the early Enter been kept, card 2 would start at once and its frame would arrive within
    // this wait.
    QTest::qWait(300);
    QCOMPARE(writer.frames.size(), 1);
    terminal.write("q\n");
    QVERIFY(rig.finish());
    // Stopping by q with cards still to do gives status 1, and the message tells how many of them
    // were written.
    QCOMPARE(rig.process.exitCode(), 1);
    QVERIFY2(rig.err.contains("1 of 3 cards written"), qPrintable(rig.err));
    QCOMPARE(writer.frames.size(), 1);
}

// An installed program's folder holds nothing: the port's entry and the marker are the user's,
// and so is the log.
void TestWriteCardCli::portEntryAndMarkerInTheUserFolderLogToTheStateFolder()
{
    // The rig is made without a log marker in the program's folder, so the marker and the COM3
    // entry made below in the user's folder are the ones that count.
    WriteCardRig rig(false);
    FakeWriter writer;
    const QString userDir = rig.dir.filePath("config/Vorquell/");
    const QString stateDir = rig.dir.filePath("state/Vorquell/");
    QVERIFY(QDir().mkpath(userDir));
    QVERIFY(QFile::link(writer.slavePath(), userDir + "COM3"));
    // The marker is an empty file: its presence turns the log on.
    writeFile(userDir + "writelog.txt", {});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", rig.dir.filePath("config"));
    environment.insert("XDG_STATE_HOME", rig.dir.filePath("state"));
    rig.process.setProcessEnvironment(environment);

    QVERIFY(rig.run({"--profile", rig.profile, "--port", "3"}));
    QCOMPARE(rig.process.exitCode(), 0);
    QCOMPARE(writer.frames.size(), 1);

    // The test never makes the state folder, so the program did, and it must be closed to everyone
    // but its owner.
    QCOMPARE(fileMode(stateDir), 0700);
    const QFileInfoList logs = QDir(stateDir).entryInfoList({"*.Log"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(readFile(logs.first().filePath()).count("\r\n"), 2 + 6); // the probe, then the card
    // No log may appear in the rig's main folder as well, even though the state folder got one.
    QVERIFY(QDir(rig.dir.path()).entryList({"*.Log"}, QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestWriteCardCli)
#include "tst_writecardcli.moc"
