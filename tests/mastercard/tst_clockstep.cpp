// SPDX-License-Identifier: GPL-3.0-or-later
// The wall clock stepped an hour during each wait of a write changes neither the first look
// nor the limit, while the log's time texts follow the wall clock. A real write runs in a child
// process under faketime; the test plays the writer and steps the child's wall clock.
#include "mastercard/writetransaction.h"
#include "tests/support/fakewriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using namespace Vorquell;

Q_DECLARE_METATYPE(Vorquell::CardOutcome)

namespace {

const QString FakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");
constexpr int ReplyAfterStepMs = 10;
// The answered runs widen the first look so that a reply taken too early shows with a margin;
// the silent runs keep the writer's own limits.
constexpr int WideFirstLookMs = 300;
constexpr int DayS = 24 * 3600;

bool writeStep(const QString& path, const QByteArray& offset)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(offset + '\n') > 0;
}

// Seconds from `real` to the time text at the head of a log line, within half a day.
int shiftOf(const QString& logLine, const QTime& real)
{
    const QTime logged = QTime::fromString(logLine.left(12), QStringLiteral("HH:mm:ss zzz"));
    int shift = real.secsTo(logged);
    if (shift > DayS / 2)
        shift -= DayS;
    if (shift <= -DayS / 2)
        shift += DayS;
    return shift;
}

} // namespace

class TestClockStep : public QObject
{
    Q_OBJECT

private slots:
    void wallClockSteppedDuringAWait_data();
    void wallClockSteppedDuringAWait();
};

void TestClockStep::wallClockSteppedDuringAWait_data()
{
    QTest::addColumn<int>("wait"); // 0 probe, 1 start byte, 2 result
    QTest::addColumn<int>("stepS");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<CardOutcome>("outcome");
    const char* waits[] = {"probe", "start byte", "result"};
    const CardOutcome atLimit[] = {CardOutcome::ProbeFailed, CardOutcome::NoStartByte, CardOutcome::NoResult};
    for (int wait = 0; wait < 3; ++wait) {
        for (int step : {3600, -3600}) {
            const QByteArray sign = step > 0 ? "forward" : "back";
            QTest::newRow(waits[wait] + QByteArray(", an hour ") + sign + ", answered")
                << wait << step << false << CardOutcome::Written;
            QTest::newRow(waits[wait] + QByteArray(", an hour ") + sign + ", silent")
                << wait << step << true << atLimit[wait];
        }
    }
}

void TestClockStep::wallClockSteppedDuringAWait()
{
    QFETCH(int, wait);
    QFETCH(int, stepS);
    QFETCH(bool, silent);
    QFETCH(CardOutcome, outcome);
    if (!QFileInfo::exists(FakeTimeLibrary))
        QSKIP("faketime is not installed (Debian package faketime)");

    QTemporaryDir dir;
    const QString stepFile = dir.filePath(QStringLiteral("step"));
    QVERIFY(writeStep(stepFile, "+0"));

    FakeWriter writer;
    QList<FakeWriter::Piece>& answer =
        wait == 0 ? writer.probeAnswer : (wait == 1 ? writer.startAnswer : writer.resultAnswer);
    if (silent)
        answer.clear();
    else
        answer = {{ReplyAfterStepMs, answer.first().bytes}};

    // When each wait began and ended, as the writer hears the sends.
    QElapsedTimer clock;
    qint64 heard[3] = {-1, -1, -1}; // probe, frame, acknowledgement
    bool stepped = false;
    const auto heardSend = [&](int which) {
        if (heard[which] >= 0)
            return;
        heard[which] = clock.elapsed();
        if (which == wait)
            stepped = writeStep(stepFile, QByteArray::number(stepS).prepend(stepS > 0 ? "+" : ""));
    };
    connect(&writer, &FakeWriter::frameTaken, &writer, [&] { heardSend(1); });
    connect(&writer.pty(), &PtyPair::bytesReceived, &writer, [&](const QByteArray& chunk) {
        // The probe is the first thing the writer hears; the acknowledgement comes after the frame.
        if (heard[0] < 0)
            heardSend(0);
        else if (chunk == QByteArray::fromHex("06") && !writer.frames.isEmpty())
            heardSend(2);
    });

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), FakeTimeLibrary);
    env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), stepFile);
    env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    env.insert(QStringLiteral("DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // Under AddressSanitizer the preloaded clock library comes before the sanitizer's runtime.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                                                   QStringLiteral("verify_asan_link_order=0"));
    child.setProcessEnvironment(env);
    QSignalSpy finished(&child, &QProcess::finished);
    clock.start();
    child.start(QStringLiteral(CLOCKSTEP_CHILD),
                silent ? QStringList{writer.slavePath()}
                       : QStringList{writer.slavePath(), QString::number(WideFirstLookMs)});
    // A wait that followed the wall clock back would last an hour.
    QVERIFY2(finished.wait(20000), "the write did not end: a wait followed the wall clock");
    const QTime realNow = QTime::currentTime();
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(stepped);

    const QStringList out =
        QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(out.size() >= 3);
    QCOMPARE(out.at(out.size() - 2), QStringLiteral("outcome=%1").arg(static_cast<int>(outcome)));
    const QStringList log = out.mid(0, out.size() - 2);

    // The send that opened the stepped wait is stamped once it is out, as the step is made on
    // hearing it: its line may carry either clock.
    const int opening = 2 * wait;
    const auto carries = [&](int i, int expected) {
        const int shift = shiftOf(log.at(i), realNow);
        return qAbs(shift - expected) < 60 || (i == opening && qAbs(shift - stepS) < 60);
    };
    if (silent) {
        // The stepped wait ended the write at its own limit, counted on the monotonic clock.
        const int waited = out.last().section('=', 1).toInt();
        QVERIFY2(waited >= 1400, qPrintable(out.last()));
        QVERIFY2(waited < 5000, qPrintable(out.last()));
        QCOMPARE(log.size(), 2 * wait + 1);
        for (int i = 0; i < log.size(); ++i)
            QVERIFY2(carries(i, 0), qPrintable(log.at(i)));
        return;
    }
    // Answered: the reply, there 10 ms after the step, was taken at the first look and not
    // before it, and the limit did not jump past it.
    const qint64 tookMs = wait < 2 ? heard[wait + 1] - heard[wait] : out.last().section('=', 1).toLongLong();
    QVERIFY2(tookMs >= WideFirstLookMs - 100, qPrintable(QString::number(tookMs)));
    // The lines from the reply on carry the stepped wall clock, the ones before it the real one.
    QCOMPARE(log.size(), 6);
    const int firstStepped = 2 * wait + 1;
    for (int i = 0; i < log.size(); ++i)
        QVERIFY2(carries(i, i < firstStepped ? 0 : stepS), qPrintable(log.at(i)));
}

QTEST_GUILESS_MAIN(TestClockStep)
#include "tst_clockstep.moc"
