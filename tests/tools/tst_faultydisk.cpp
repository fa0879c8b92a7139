// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fakewriter.h"
#include "tests/tools/faultydisk.h"
#include "tests/tools/issuedrows.h"
#include "tests/tools/windowrig.h"
#include "tests/tools/writecardrig.h"

#include <QProcessEnvironment>
#include <QTime>

using namespace Vorquell;
using namespace std::chrono_literals;

namespace {

// What the writer took, and when, by this process's clock.
struct Arrival
{
    QTime at;
    QByteArray bytes;
};

// The headless writer under a disk made faulty by `wrapper`, talking to a writer played here.
struct SlowRig
{
    explicit SlowRig(const QStringList& wrapper)
    {
        rig.wrapper = wrapper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LeakSanitizer cannot stop the threads of a traced process.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
        environment.insert("XDG_CONFIG_HOME", rig.dir.filePath("config"));
        rig.process.setProcessEnvironment(environment);
        QFile::link(writer.slavePath(), rig.dir.filePath("COM1"));
        QObject::connect(&writer.pty(), &PtyPair::bytesReceived, &writer, [this](const QByteArray& chunk) {
            arrivals.append({QTime::currentTime(), chunk});
        });
    }

    bool traced() const { return !rig.wrapper.isEmpty(); }

    WriteCardRig rig;
    FakeWriter writer;
    QList<Arrival> arrivals;
};

QTime lineTime(const QString& line)
{
    return QTime::fromString(line.left(12), QStringLiteral("hh:mm:ss zzz"));
}

} // namespace

class TestFaultyDisk : public QObject
{
    Q_OBJECT

private slots:
    void slowSyncsAddTheirTimeAndFailNoCard();
    void aSecondAnswerWithinTheFirstLookIsSeenAfterASlowSync();
    void theWindowJudgesTheProbeFromItsRealSend();
    void aRowWhoseSyncFailsIsToldByItsCard();
};

// Syncs of 600 ms (a USB stick, a network folder) make the record's work outlast the probe's
// wait: every card is still written, and every send the log tells of reached the writer then.
void TestFaultyDisk::slowSyncsAddTheirTimeAndFailNoCard()
{
    SlowRig slow(slowSyncPrefix(600ms));
    if (!slow.traced())
        QSKIP("needs strace, allowed to trace its child");
    const QString record = slow.rig.dir.filePath("rec.csv");
    QVERIFY(slow.rig.run(
        {"--profile", slow.rig.profile, "--port", "1", "--count", "3", "--no-prompt", "--issued", record},
        60000));
    QVERIFY2(slow.rig.process.exitCode() == 0, qPrintable(slow.rig.out + slow.rig.err));
    QCOMPARE(slow.writer.frames.size(), 3);
    const QList<QStringList> rows = issuedRows(readFile(record));
    QCOMPARE(rows.size(), 3);
    for (const QStringList& row : rows)
        QCOMPARE(row.at(1), QStringLiteral("written"));

    const QStringList sends = slow.rig.logLines().filter(";Sendhex ; ");
    QCOMPARE(sends.size(), slow.arrivals.size());
    for (qsizetype i = 0; i < sends.size(); ++i) {
        const QByteArray& bytes = slow.arrivals.at(i).bytes;
        const QString facts = sends.at(i) + " / " + slow.arrivals.at(i).at.toString("hh:mm:ss zzz") + " " +
                              QString::fromLatin1(bytes.toHex(' '));
        QVERIFY2(bytes.size() == 26 ? sends.at(i).contains(";Sendhex ; AA2015")
                                    : sends.at(i).endsWith(";Sendhex ; " + bytes.toHex(' ').toUpper() + ";"),
                 qPrintable(facts));
        // A send stamped before a sync held it back would be 600 ms early.
        QVERIFY2(std::abs(lineTime(sends.at(i)).msecsTo(slow.arrivals.at(i).at)) < 300, qPrintable(facts));
    }
    // Every frame followed the answer to its own probe, judged after the first look: by the
    // program's own stamps, which a loaded test process cannot delay as it delays its arrivals.
    for (qsizetype i = 1; i < slow.arrivals.size(); ++i) {
        if (slow.arrivals.at(i).bytes.size() == 26)
            QVERIFY2(lineTime(sends.at(i - 1)).msecsTo(lineTime(sends.at(i))) >= 20,
                     qPrintable(sends.at(i - 1) + " / " + sends.at(i)));
    }
}

// The writer answers the card's probe twice, 8 ms apart, while the record's syncs run: the look
// 20 ms after the real send sees both, so the probe fails and no frame goes out.
void TestFaultyDisk::aSecondAnswerWithinTheFirstLookIsSeenAfterASlowSync()
{
    SlowRig slow(slowSyncPrefix(100ms));
    if (!slow.traced())
        QSKIP("needs strace, allowed to trace its child");
    // The opening's probe is answered once; the card's twice.
    QObject::connect(&slow.writer.pty(), &PtyPair::bytesReceived, &slow.writer, [&slow] {
        if (slow.writer.probes == 1)
            slow.writer.probeAnswer = {{0, QByteArray::fromHex("06")}, {8, QByteArray::fromHex("06")}};
    });
    const QString record = slow.rig.dir.filePath("rec.csv");
    QVERIFY(slow.rig.run({"--profile", slow.rig.profile, "--port", "1", "--no-prompt", "--issued", record},
                         30000));
    QVERIFY2(slow.rig.process.exitCode() == 1, qPrintable(slow.rig.out + slow.rig.err));
    QCOMPARE(slow.writer.probes, 2);
    QVERIFY(slow.writer.frames.isEmpty());
    const QList<QStringList> rows = issuedRows(readFile(record));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(1), QStringLiteral("probe-failed"));
    QVERIFY(slow.rig.logLines().last().endsWith(";Recevhex ; 06 06;"));
}

// The same in the window, run as an operator runs it: its card's probe, answered twice 8 ms apart
// while the record's syncs run, fails, and no frame goes out.
void TestFaultyDisk::theWindowJudgesTheProbeFromItsRealSend()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("needs Xvfb and xdotool");
    const QStringList slowSyncs = slowSyncPrefix(100ms);
    if (slowSyncs.isEmpty())
        QSKIP("needs strace, allowed to trace its child");
    Display display;
    QVERIFY(display.start());
    QTemporaryDir dir;
    FakeWriter writer;
    const QString config = dir.filePath("config");
    const QString record = dir.filePath("issued.csv");
    writeFile(config + "/Vorquell/MasterCardWriter.conf", "[record]\nissued=" + record.toUtf8() + "\n");
    QVERIFY(QFile::link(writer.slavePath(), config + "/Vorquell/COM1"));
    QObject::connect(&writer.pty(), &PtyPair::bytesReceived, &writer, [&writer] {
        if (writer.probes == 1)
            writer.probeAnswer = {{0, QByteArray::fromHex("06")}, {8, QByteArray::fromHex("06")}};
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display.name());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Neither a traced process nor Xlib's memory kept to the end suits the leak check.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_STATE_HOME", dir.filePath("state"));
    Window window(display, environment);
    window.wrapper = slowSyncs;
    QVERIFY2(window.start(), qPrintable(QString::fromUtf8(window.process().readAllStandardError())));

    window.pressOpenPort();
    QTRY_COMPARE_WITH_TIMEOUT(writer.probes, 1, 10000);
    QTest::qWait(300); // the answer taken, the generate button enabled
    window.pressGenerate();
    // The answers go out on time only while this loop runs, not while xdotool is asked.
    QTRY_COMPARE_WITH_TIMEOUT(writer.probes, 2, 10000);
    QTest::qWait(500);
    const QString box = window.closeNextBox(15000);
    QCOMPARE(box, QStringLiteral("信息提示"));
    QCOMPARE(writer.probes, 2);
    QVERIFY(writer.frames.isEmpty());
    const QList<QStringList> rows = issuedRows(readFile(record));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(1), QStringLiteral("probe-failed"));
    // The tracer ends with the window.
    QVERIFY(sendSignal(window.windowPid(), SIGTERM));
    QVERIFY(window.process().waitForFinished(10000));
}

// A batch leaves each row's sync to the next card's probe: when that sync fails with EIO, the
// message names the card that was written and is not recorded, and no further frame goes out.
void TestFaultyDisk::aRowWhoseSyncFailsIsToldByItsCard()
{
    // The record's header, card 1's journal, then card 1's row.
    SlowRig failing(failingDataSyncPrefix(3));
    if (!failing.traced())
        QSKIP("needs strace, allowed to trace its child");
    const QString record = failing.rig.dir.filePath("rec.csv");
    QVERIFY(failing.rig.run({"--profile", failing.rig.profile, "--port", "1", "--count", "2", "--no-prompt",
                             "--issued", record}));
    QCOMPARE(failing.rig.process.exitCode(), 3);
    QCOMPARE(failing.writer.frames.size(), 1);
    QVERIFY2(failing.rig.err.contains("card 1 was written but could not be recorded: " + record +
                                      ": Input/output error"),
             qPrintable(failing.rig.err));
}

QTEST_GUILESS_MAIN(TestFaultyDisk)
#include "tst_faultydisk.moc"
