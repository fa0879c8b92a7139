// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/childprocess.h"
#include "tests/tools/issuedrows.h"
#include "tests/support/ptypair.h"
#include "tests/tools/windowrig.h"
#include "tests/tools/writecardrig.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>

using namespace Vorquell;

namespace {

// Where the window is killed, and the simulator's line that says the card has got there.
struct Phase
{
    const char* name;
    QByteArray killAt; // empty: before the port is opened
    bool rowOwed;      // the card cannot have its row yet: the next start must recover it
};

} // namespace

class TestWindowKill : public QObject
{
    Q_OBJECT

private slots:
    void everyFrameHasExactlyOneRowAcrossKills();
};

// The window killed once in each phase of a card and started again with the same record: every
// frame the writer took has one row, its outcome or interrupted, no row tells of a frame that
// never came, and each restart that recovered a card told the operator in a box.
void TestWindowKill::everyFrameHasExactlyOneRowAcrossKills()
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("needs Xvfb and xdotool");
    Display display;
    QVERIFY(display.start());

    WriteCardRig rig;
    const QString config = rig.dir.filePath("config");
    const QString record = rig.dir.filePath("issued.csv");
    writeFile(config + "/Vorquell/MasterCardWriter.conf", "[record]\nissued=" + record.toUtf8() + "\n");
    // Waits long enough to be hit from outside.
    QVERIFY(rig.startSimulator({"--start-delay", "300", "--split-reply", "300"}, 1, config + "/Vorquell"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display.name());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Xlib and the xcb plugin keep memory to the end, which the leak check of a sanitizer build
    // would turn into exit status 1; the window's own leaks are checked on the offscreen platform.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_STATE_HOME", rig.dir.filePath("state"));
    // A window that cannot start says why.
    environment.remove("QT_LOGGING_RULES");

    const auto simulatorSays = [&rig](const QByteArray& line, qsizetype times) {
        return QTest::qWaitFor(
            [&] {
                rig.sim.waitForReadyRead(10);
                rig.simOutput += rig.sim.readAllStandardOutput();
                return rig.simOutput.count(line) >= times;
            },
            10000);
    };
    const auto settle = [&rig] {
        // A writer left mid-card finishes it, or gives up on its acknowledgement, talking to nobody.
        QTest::qWait(1800);
        rig.simOutput += rig.sim.readAllStandardOutput();
    };

    const QList<Phase> phases{{"before the probe", {}, false},
                              {"start-byte wait, after the frame", "frame ok", true},
                              {"result wait", "reply, first piece sent", true},
                              {"the row's write", "reply, second piece sent", false}};
    qsizetype rowsSeen = 0; // the rows before the card that is killed
    bool owed = false;
    int boxesShown = 0;
    for (qsizetype run = 0; run <= phases.size(); ++run) {
        Window window(display, environment);
        QVERIFY2(window.start(), qPrintable(QString::fromUtf8(window.process().readAllStandardError())));
        QStringList captions;
        for (QString caption; !(caption = window.closeNextBox(1500)).isEmpty();)
            captions << caption;
        // Since the killed card went out: its own row, when the kill came after it, and the rows
        // this start recovered.
        const QList<QStringList> added = issuedRows(readFile(record)).mid(rowsSeen);
        QList<QStringList> recovered;
        for (const QStringList& row : added) {
            if (row.at(1) == "interrupted")
                recovered << row;
        }
        const QString facts =
            QStringLiteral("run %1: boxes %2, rows added %3\n%4")
                .arg(run)
                .arg(captions.join(" | "), QString::number(added.size()), QString::fromUtf8(rig.simOutput));
        // The start writes the rows of the cards left behind, then says so, one box a card.
        QVERIFY2(captions.size() == recovered.size(), qPrintable(facts));
        QVERIFY2(recovered.size() <= 1 && (!owed || recovered.size() == 1), qPrintable(facts));
        // A card has one row: its outcome, written before the kill, or interrupted.
        QVERIFY2(added.size() <= 1, qPrintable(facts));
        for (const QStringList& row : recovered)
            QCOMPARE(row.at(0), QStringLiteral("2")); // the card on the writer, not the one before it
        QVERIFY2(captions.filter("信息提示").size() == captions.size(), qPrintable(facts));
        boxesShown += int(captions.size());
        if (run == phases.size()) {
            QVERIFY(sendSignal(window.process().processId(), SIGTERM));
            QVERIFY(window.process().waitForFinished(10000));
            QCOMPARE(window.process().exitCode(), 128 + SIGTERM);
            break;
        }

        const Phase& phase = phases.at(run);
        if (!phase.killAt.isEmpty()) {
            const qsizetype probes = rig.simOutput.count("probe 02 answered");
            window.pressOpenPort();
            QVERIFY(simulatorSays("probe 02 answered", probes + 1));
            QTest::qWait(300); // the answer taken, the generate button enabled
            // One whole card, then the one killed.
            const qsizetype replies = rig.simOutput.count("reply, second piece sent");
            window.pressGenerate();
            QVERIFY(simulatorSays("reply, second piece sent", replies + 1));
            const QString outcome = window.closeNextBox(5000);
            QVERIFY2(outcome == "信息提示", qPrintable(outcome));
            rowsSeen = issuedRows(readFile(record)).size();
            const qsizetype before = rig.simOutput.count(phase.killAt);
            window.pressGenerate();
            QVERIFY(simulatorSays(phase.killAt, before + 1));
        }
        window.killIt(rig.simulatorDevice());
        settle();
        owed = phase.rowOwed;
    }

    const QList<QStringList> rows = issuedRows(readFile(record));
    int afterFrame = 0;
    int interrupted = 0;
    for (const QStringList& row : rows) {
        afterFrame += outcomeAfterTheFrame(row.at(1)) ? 1 : 0;
        interrupted += row.at(1) == "interrupted" ? 1 : 0;
    }
    const int frames = int(rig.simOutput.count("frame ok"));
    qInfo().noquote() << "kills" << phases.size() << "frames" << frames << "rows after a frame" << afterFrame
                      << "interrupted" << interrupted << "boxes at restart" << boxesShown;
    // Every kill after the frame costs one interrupted row; no card has two rows, none a row
    // without its frame.
    QCOMPARE(afterFrame + interrupted, frames);
    QCOMPARE(afterFrame + interrupted, int(rows.size()));
    QVERIFY(QDir(rig.dir.path()).entryList({"issued.csv.pending.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

QTEST_GUILESS_MAIN(TestWindowKill)
#include "tst_windowkill.moc"
