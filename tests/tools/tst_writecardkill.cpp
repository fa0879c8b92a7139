// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/childprocess.h"
#include "tests/support/ptypair.h"
#include "tests/tools/issuedrows.h"
#include "tests/tools/writecardrig.h"

#include <QMap>
#include <QRandomGenerator>
#include <csignal>

using namespace Vorquell;

namespace {

// Where in a card the writer was when it was killed, as the simulator's last line tells it.
QString phaseOf(const QByteArray& simulatorLines)
{
    const QList<QByteArray> lines = simulatorLines.trimmed().split('\n');
    const QByteArray last = simulatorLines.trimmed().isEmpty() ? QByteArray() : lines.last();
    if (!simulatorLines.contains("probe"))
        return QStringLiteral("before the probe");
    if (last.startsWith("probe 02 answered"))
        return QStringLiteral("after the probe");
    if (last.startsWith("frame ok") || last.startsWith("  ") || last.startsWith("start byte"))
        return QStringLiteral("start-byte wait");
    if (last.startsWith("acknowledgement") || last.startsWith("reply, first piece"))
        return QStringLiteral("result wait");
    return QStringLiteral("row and next card");
}

} // namespace

class TestWriteCardKill : public QObject
{
    Q_OBJECT

private slots:
    void everyFrameHasExactlyOneRowAcrossKills();
    void aRestartLeavesTheKilledCardsLateAnswersAlone_data();
    void aRestartLeavesTheKilledCardsLateAnswersAlone();
};

// The headless writer killed at random moments of its batches, again and again: whatever the
// moment, each frame the simulator took has one row (its outcome, or interrupted from the next
// start), and no row tells of a frame that never came.
void TestWriteCardKill::everyFrameHasExactlyOneRowAcrossKills()
{
    const int kills =
        qEnvironmentVariableIsSet("VORQUELL_KILLS") ? qEnvironmentVariableIntValue("VORQUELL_KILLS") : 200;
    WriteCardRig rig;
    // Waits long enough to be hit, the batch still near its 60 ms pace.
    QVERIFY(rig.startSimulator({"--start-delay", "25", "--split-reply", "25"}));
    rig.simOutput.clear();
    const QString csv = rig.dir.filePath("issued.csv");
    const QStringList args{"--profile", rig.profile, "--port", "1", "--count", "4", "--issued", csv};
    // A run is repeated with the seed it printed.
    const quint32 seed = qEnvironmentVariableIsSet("VORQUELL_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VORQUELL_KILL_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo().noquote() << "VORQUELL_KILL_SEED=" + QString::number(seed);
    QRandomGenerator generator(seed);
    auto* random = &generator;

    QMap<QString, int> phases;
    int frames = 0;
    int rowsAfterFrame = 0;
    int interrupted = 0;
    int interruptedBeforeItsFrame = 0;
    int owed = 0; // frames of killed runs whose rows a later start owes
    const auto settle = [&rig] {
        // The simulator tells of the last bytes a moment after the writer died; a loaded machine
        // may keep it from its next line for a while.
        QElapsedTimer bound;
        bound.start();
        while (rig.sim.waitForReadyRead(200) && bound.elapsed() < 3000)
            rig.simOutput += rig.sim.readAllStandardOutput();
        rig.simOutput += rig.sim.readAllStandardOutput();
    };
    qsizetype rowsSeen = 0;
    QByteArray atKill;
    for (int run = 0; run <= kills; ++run) {
        const bool last = run == kills;
        if (last) {
            // A writer killed before its acknowledgement leaves the simulator waiting for it.
            QTest::qWait(1500);
            settle();
        }
        rig.simOutput.clear();
        rig.start(args);
        QVERIFY(rig.process.waitForStarted());
        if (!last) {
            // One kill in ten comes within the program's start, which an optimised build gets
            // through before its probe in less than 20 ms.
            QTest::qWait(run % 10 == 0 ? int(random->bounded(0, 20)) : int(random->bounded(20, 520)));
            // A run that already ended has no process to kill (and 0 would be our own group).
            if (const qint64 pid = rig.process.processId(); pid > 0) {
                ::kill(pid_t(pid), SIGKILL);
                rig.process.waitForFinished(30000);
                removePortLockLeftBy(rig.simulatorDevice(), pid);
            }
            // The phase is what the simulator had said by then; it goes on talking to nobody.
            rig.simOutput += rig.sim.readAllStandardOutput();
            atKill = rig.simOutput;
        }
        QVERIFY2(rig.finish(30000), qPrintable(QStringLiteral("run %1 did not end").arg(run)));
        settle();
        // What the run said, for any check of it that fails.
        const QString said = QStringLiteral("\nrun %1, standard error:\n%2").arg(run).arg(rig.err);
        const QList<QStringList> rows = issuedRows(readFile(csv));
        QList<QStringList> added = rows.mid(rowsSeen);
        rowsSeen = rows.size();

        // A run's first rows may be the interrupted cards of the run before it.
        int recovered = 0;
        while (!added.isEmpty() && added.first().at(1) == "interrupted") {
            added.removeFirst();
            ++recovered;
        }
        QVERIFY2(recovered <= 1, qPrintable(QString::number(recovered) + said));
        interrupted += recovered;
        // A run killed before it recovered anything leaves the card owed to the next.
        QVERIFY2(recovered <= owed || (owed == 0 && recovered == 1),
                 qPrintable(QStringLiteral("run %1: %2 frames without a row, %3 recovered")
                                .arg(run)
                                .arg(owed)
                                .arg(recovered) +
                            said));
        if (owed == 0 && recovered == 1)
            ++interruptedBeforeItsFrame;
        else
            owed -= recovered;
        // Recovery comes before the run's first frame.
        QVERIFY2(owed == 0 || added.isEmpty(),
                 qPrintable(QStringLiteral("run %1 wrote before recovering").arg(run) + said));

        const int runFrames = int(rig.simOutput.count("frame ok"));
        int runRows = 0;
        for (const QStringList& row : added) {
            QVERIFY2(row.at(1) != "interrupted", qPrintable(row.join(',') + said));
            if (outcomeAfterTheFrame(row.at(1)))
                ++runRows;
        }
        // No row tells of a frame the simulator never took, and a killed run owes at most the card
        // on the writer.
        QVERIFY2(runRows <= runFrames && runFrames - runRows <= 1,
                 qPrintable(QStringLiteral("run %1: %2 frames, %3 rows\n%4")
                                .arg(run)
                                .arg(runFrames)
                                .arg(runRows)
                                .arg(QString::fromUtf8(rig.simOutput)) +
                            said));
        frames += runFrames;
        rowsAfterFrame += runRows;
        owed += runFrames - runRows;
        if (last) {
            QVERIFY2(owed == 0, qPrintable(QStringLiteral("%1 frames without a row").arg(owed) + said));
            const int expected = run > 0 && recovered > 0 ? 4 : 0;
            QVERIFY2(rig.process.exitCode() == expected,
                     qPrintable(
                         QStringLiteral("exit status %1, not %2").arg(rig.process.exitCode()).arg(expected) +
                         said + QStringLiteral("\nsimulator:\n") + QString::fromUtf8(rig.simOutput)));
        } else {
            ++phases[phaseOf(atKill)];
        }
    }
    QVERIFY(QDir(rig.dir.path()).entryList({"issued.csv.pending.*"}, QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(frames, rowsAfterFrame + interrupted - interruptedBeforeItsFrame);
    for (auto phase = phases.cbegin(); phase != phases.cend(); ++phase)
        qInfo().noquote() << "kills" << phase.key() << phase.value();
    qInfo().noquote() << "frames" << frames << "rows after a frame" << rowsAfterFrame << "interrupted"
                      << interrupted << "of which before the frame went out" << interruptedBeforeItsFrame;
    for (const char* phase : {"before the probe", "start-byte wait", "result wait", "row and next card"})
        QVERIFY2(phases.value(QString::fromLatin1(phase)) > 0, phase);
}

void TestWriteCardKill::aRestartLeavesTheKilledCardsLateAnswersAlone_data()
{
    QTest::addColumn<QStringList>("writer");
    QTest::addColumn<QByteArray>("killAt"); // the simulator's line
    QTest::addColumn<QString>("late");      // what the restart hears of the killed card
    // The late answers come a second after the kill: a loaded machine may take longer than a
    // shorter delay to start the program again, whose opening then drops them unseen.
    QTest::newRow("start byte still to come")
        << QStringList{"--start-delay", "1000"} << QByteArray("frame ok") << QStringLiteral("02");
    QTest::newRow("result still to come")
        << QStringList{"--split-reply", "1000"} << QByteArray("reply, first piece sent")
        << QStringLiteral("20 22 03");
}

// Killed mid-card and started again at once: the writer's late answers to the killed card arrive
// while the restart waits for a quiet line, so its own card is judged on its own answers.
void TestWriteCardKill::aRestartLeavesTheKilledCardsLateAnswersAlone()
{
    QFETCH(QStringList, writer);
    QFETCH(QByteArray, killAt);
    QFETCH(QString, late);
    WriteCardRig rig;
    QVERIFY(rig.startSimulator(writer));
    const QString csv = rig.dir.filePath("issued.csv");
    const QStringList args{"--profile", rig.profile, "--port", "1", "--no-prompt", "--issued", csv};
    rig.start(args);
    QVERIFY(rig.simulatorSaid(killAt));
    QVERIFY(sendSignal(rig.process.processId(), SIGKILL));
    QVERIFY(rig.finish());

    QVERIFY(rig.run(args));
    QVERIFY2(rig.process.exitCode() == 4, qPrintable(rig.out + rig.err));
    const QList<QStringList> rows = issuedRows(readFile(csv));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(1), QStringLiteral("interrupted"));
    QCOMPARE(rows.at(1).at(1), QStringLiteral("written"));
    QCOMPARE(rows.at(1).at(2), QStringLiteral("00"));
    // The restart's log: what it threw away, before its first probe.
    QStringList logs = QDir(rig.dir.path()).entryList({"*.Log"}, QDir::Files, QDir::Time);
    QCOMPARE(logs.size(), 2);
    const QList<QByteArray> lines = readFile(rig.dir.filePath(logs.first())).split('\n');
    QVERIFY2(lines.first().trimmed().endsWith(";Recevhex ; " + late.toLatin1() + ";"),
             lines.first().constData());
    QVERIFY(lines.at(1).trimmed().endsWith(";Sendhex ; 02;"));
}

QTEST_GUILESS_MAIN(TestWriteCardKill)
#include "tst_writecardkill.moc"
