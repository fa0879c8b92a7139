// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/linkproblem.h"
#include "link/openfailurereason.h"
#include "link/writerconnection.h"
#include "link/writerprobe.h"
#include "system/pseudoterminal.h"
#include "system/testing/childprocess.h"
#include "system/testing/descriptors.h"
#include "tests/support/exchangeline.h"
#include "tests/support/fakewriter.h"
#include "tests/support/ptypair.h"
#include "tests/support/resultvalue.h"
#include "tools/words/linkwords.h"
#include "tools/words/portwords.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace Vorquell;

using namespace std::chrono_literals;

// Runs the writer probe and the port search against pseudo-terminals, and judges them by the
// returned result, by what the far end received and by which port stays open. In the search tests
// a port map lists the terminals to try and connectWriter walks them, while FakeWriter objects
// count the probes they hear. Timers set before a call act during its wait, so they depend on that
// wait running the event loop. The last test instead puts the writer in a child process, because
// there the test's own thread has to be blocked.
Q_DECLARE_METATYPE(Vorquell::ProbeEnd)

namespace {

// A first look later than the writer's own, so a loaded machine still plays a loss before it.
constexpr WaitLimits RoomyLimits{200ms, 1500ms};

// Port numbers follow the list order from 1, so the third path is port 3. A number past the end of
// the list has an empty path, which the failed search relies on.
void pointPortsAt(ExchangeLine& line, const QStringList& paths)
{
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), paths));
}

} // namespace

class TestWriterConnection : public QObject
{
    Q_OBJECT

private slots:
    void probeIsJudgedByHowItsWaitEnded_data();
    void probeIsJudgedByHowItsWaitEnded();
    void searchTakesTheFirstPortThatAnswersAndNotesWhyOthersDidNotOpen();
    void failedSearchLeavesNoPortOpenAndNamesTheLastFailure();
    void chosenPortSwallowsErrorsWhileASearchPassesThemOn();
    void chosenPortNamesTheErrorThatEndedIt();
    void closingStopsTheSearch();
    void writerGoneBeforeALateLookIsNotConnected();
};

void TestWriterConnection::probeIsJudgedByHowItsWaitEnded_data()
{
    // Each row must stream its values in the order of these columns.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("vanishAfterMs"); // -1: stays
    QTest::addColumn<bool>("closing");
    QTest::addColumn<ProbeEnd>("end");
    QTest::newRow("exactly the acknowledgement")
        << QByteArray::fromHex("06") << -1 << false << ProbeEnd::Answered;
    QTest::newRow("another byte") << QByteArray::fromHex("15") << -1 << false << ProbeEnd::NotAnswered;
    // Both bytes are in before the 200 ms look, which judges everything received: a correct first
    // byte is not enough.
    QTest::newRow("two acknowledgements in one look")
        << QByteArray::fromHex("0606") << -1 << false << ProbeEnd::NotAnswered;
    // The unplugging comes 5 ms after the probe arrives, long before the 200 ms look, so the loss
    // outweighs an acknowledgement already received.
    QTest::newRow("acknowledged, then gone before the look")
        << QByteArray::fromHex("06") << 5 << false << ProbeEnd::PortLost;
    // No reply is arranged here, so the abort at 50 ms is what ends the wait.
    QTest::newRow("closing") << QByteArray() << -1 << true << ProbeEnd::Closing;
}

void TestWriterConnection::probeIsJudgedByHowItsWaitEnded()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, vanishAfterMs);
    QFETCH(bool, closing);
    QFETCH(ProbeEnd, end);
    ExchangeLine line;
    line.exchange.setLimits(RoomyLimits);
    QVERIFY(line.port.openPort().ok());
    if (!reply.isEmpty())
        line.answerWith(reply);
    if (vanishAfterMs >= 0) {
        // The delay counts from the arrival of the probe, not from the start of the test, which
        // leaves the reply time to go out before the line drops.
        connect(&line.device, &PtyPair::bytesReceived, &line.device, [&line, vanishAfterMs] {
            QTimer::singleShot(vanishAfterMs, Qt::PreciseTimer, &line.device,
                               [&line] { line.device.unplug(); });
        });
    }
    if (closing)
        QTimer::singleShot(50, &line.exchange, [&line] { line.exchange.abortWait(WaitEnd::Closing); });

    QCOMPARE(valueOf(probeWriter(line.exchange)), std::optional(end));
    // One probe byte goes out however the wait ends; a wrong answer or a loss does not cause a
    // second one.
    QCOMPARE(line.device.received(), QByteArray::fromHex("02"));
}

void TestWriterConnection::searchTakesTheFirstPortThatAnswersAndNotesWhyOthersDidNotOpen()
{
    ExchangeLine line;
    line.exchange.setLimits(RoomyLimits);
    FakeWriter refusing;
    // A piece is a delay in milliseconds and the bytes sent after it. This writer answers at once,
    // but with the wrong byte.
    refusing.probeAnswer = {{0, QByteArray::fromHex("15")}};
    FakeWriter first;
    FakeWriter second;
    const QString missing = missingDevice("ttyUSB7");
    // These become ports 1 to 4: one that cannot open, one that opens but answers wrongly, then
    // two good ones. The search must stop at 3.
    pointPortsAt(line, {missing, refusing.slavePath(), first.slavePath(), second.slavePath()});

    const Result<ConnectResult, LinkProblem> search =
        connectWriter(line.port, line.exchange, AutoPortChoice, {});
    QVERIFY(search.ok());
    const ConnectResult& result = search.value();
    QVERIFY(result.connected());
    QCOMPARE(result.port, 3);
    QVERIFY(!result.closing);
    QCOMPARE(refusing.probes, 1);
    QCOMPARE(first.probes, 1);
    QCOMPARE(second.probes, 0);
    QVERIFY(line.port.Open());
    QCOMPARE(line.port.devicePath(), first.slavePath());

    // Port 2 was tried later but did open, so its wrong answer is no open failure and port 1
    // remains the last one.
    QVERIFY(result.lastOpenFailure().has_value());
    QCOMPARE(result.lastOpenFailure()->port, 1);
    QCOMPARE(result.lastOpenFailure()->path, missing);
    QCOMPARE(result.lastOpenFailure()->error, QSerialPort::DeviceNotFoundError);
}

void TestWriterConnection::failedSearchLeavesNoPortOpenAndNamesTheLastFailure()
{
    ExchangeLine line;
    line.exchange.setLimits(RoomyLimits);
    FakeWriter refusing;
    refusing.probeAnswer = {{0, QByteArray::fromHex("15")}};
    pointPortsAt(line, {refusing.slavePath()});

    const Result<ConnectResult, LinkProblem> search =
        connectWriter(line.port, line.exchange, AutoPortChoice, {});
    // Finding no writer is still a successful result; only connected() tells the two apart.
    QVERIFY(search.ok());
    const ConnectResult& result = search.value();
    QVERIFY(!result.connected());
    QVERIFY(!result.closing);
    QVERIFY(!line.port.Open());
    QVERIFY(result.lastOpenFailure().has_value());
    // The search does not stop at the end of the list but tries the numbers up to the highest, so
    // the last failure belongs to that one and not to port 1, which opened.
    QCOMPARE(result.lastOpenFailure()->port, HighestPortNumber);
    QVERIFY(result.lastOpenFailure()->path.isEmpty()); // nothing has that number

    // A chosen port that refuses the line settings names its device and the error.
    pointPortsAt(line, {"/dev/null"});
    const Result<ConnectResult, LinkProblem> rejectedAttempt = connectWriter(line.port, line.exchange, 1, {});
    QVERIFY(rejectedAttempt.ok());
    const ConnectResult& rejected = rejectedAttempt.value();
    QVERIFY(!rejected.connected());
    QVERIFY(rejected.lastOpenFailure().has_value());
    QCOMPARE(rejected.lastOpenFailure()->path, QString("/dev/null"));
    QVERIFY(rejected.lastOpenFailure()->error != QSerialPort::NoError);
    QVERIFY(!rejected.lastOpenFailure()->errorString.isEmpty());
}

void TestWriterConnection::chosenPortSwallowsErrorsWhileASearchPassesThemOn()
{
    ExchangeLine line;
    line.exchange.setLimits(RoomyLimits);
    FakeWriter writer;
    pointPortsAt(line, {writer.slavePath()});
    // With no room for even one byte the send fails before anything reaches the writer, so both
    // attempts below meet the same error.
    line.port.OutSize = 0; // the probe cannot be queued

    const Result<ConnectResult, LinkProblem> chosenAttempt = connectWriter(line.port, line.exchange, 1, {});
    QVERIFY(chosenAttempt.ok());
    const ConnectResult& chosen = chosenAttempt.value();
    QVERIFY(!chosen.connected());
    // For a chosen port the error travels inside an ok result; the search further down returns it
    // as the fault of the result itself.
    QVERIFY(chosen.error && chosen.error->fault == LinkFault::SendBufferFull);
    // It opened; the probe failed.
    QVERIFY2(!chosen.lastOpenFailure().has_value(),
             chosen.lastOpenFailure() ? qPrintable(chosen.lastOpenFailure()->errorString) : "");

    const Result<ConnectResult, LinkProblem> search =
        connectWriter(line.port, line.exchange, AutoPortChoice, {});
    QVERIFY2(!search.ok(), "the search swallowed an error met while probing");
    QCOMPARE(search.fault().fault, LinkFault::SendBufferFull);
    QVERIFY(line.port.Open()); // the port it happened on stays open
    QCOMPARE(writer.probes, 0);
}

// A log that cannot be written ends the chosen port's attempt: that is the reason, not the
// writer's wiring.
void TestWriterConnection::chosenPortNamesTheErrorThatEndedIt()
{
    ExchangeLine line;
    line.exchange.setLimits(RoomyLimits);
    FakeWriter writer;
    pointPortsAt(line, {writer.slavePath()});
    {
        // The log is set up while the folder exists; leaving this block deletes the folder, so the
        // failure appears only when the attempt writes to the log.
        QTemporaryDir logDir;
        QFile marker(logDir.filePath("writelog.txt"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        line.log.setUp(logDir.path() + '/', QDateTime::currentDateTime());
    } // the log's folder is gone

    const Result<ConnectResult, LinkProblem> chosenAttempt = connectWriter(line.port, line.exchange, 1, {});
    QVERIFY(chosenAttempt.ok());
    const ConnectResult& chosen = chosenAttempt.value();
    QVERIFY(!chosen.connected());
    QVERIFY(chosen.error && chosen.error->fault == LinkFault::LogNotWritten);
    const OpenFailureReason reason = openFailureReason(1, ProgramFolders{"/nonexistent/", {}}, chosen);
    QCOMPARE(reason.fault, PortFault::AttemptFailed);
    // Port 1 is shown as COM1, followed by the text of the very error the attempt returned.
    QCOMPARE(openFailureText(reason), "COM1：" + linkProblemText(*chosen.error));
}

void TestWriterConnection::closingStopsTheSearch()
{
    ExchangeLine line;
    line.exchange.setLimits(RoomyLimits);
    FakeWriter silent;
    // With no pieces the probe stays unanswered, so the search is still waiting on this port when
    // the timer fires.
    silent.probeAnswer.clear();
    FakeWriter writer;
    pointPortsAt(line, {silent.slavePath(), writer.slavePath()});

    bool closing = false;
    QTimer::singleShot(50, &line.exchange, [&] {
        // The flag is set before the wait is aborted, so the search already finds it true when the
        // wait returns.
        closing = true;
        line.exchange.abortWait(WaitEnd::Closing);
    });
    const Result<ConnectResult, LinkProblem> result =
        connectWriter(line.port, line.exchange, AutoPortChoice, [&] { return closing; });
    QVERIFY(result.ok() && result->closing);
    QVERIFY(!result->connected());
    QCOMPARE(silent.probes, 1);
    QCOMPARE(writer.probes, 0);

    const Result<ConnectResult, LinkProblem> before =
        connectWriter(line.port, line.exchange, AutoPortChoice, [] { return true; });
    QVERIFY(before.ok() && before->closing);
    // Closing was true from the outset, so no further probe went out and the count is still 1.
    QCOMPARE(silent.probes, 1);
}

// A writer in another process answers the probe and hangs up 5.5 ms later; the program is busy
// until past the 20 ms look, so the look runs before the news of the hang-up is dispatched.
void TestWriterConnection::writerGoneBeforeALateLookIsNotConnected()
{
    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    QVERIFY(awaitNoPortLock(pty.serialEnd()));
    // The limits are left at their defaults here, since the test depends on the 20 ms first look.
    ExchangeLine line;
    pointPortsAt(line, {pty.serialEnd()});
    QVERIFY(line.port.openPort().ok());

    const FileHandle& deviceEnd = pty.deviceEnd();
    // The child waits up to 5 s for the probe byte, acknowledges it and sleeps 5.5 ms. Its exit
    // then closes the device end, which is the hang-up.
    ChildProcess writer([&deviceEnd] {
        if (waitReadable(deviceEnd, 5000) && readWaiting(deviceEnd, 1).bytes.size() == 1) {
            if (writeAll(deviceEnd, QByteArray(1, 0x06)).ok())
                std::this_thread::sleep_for(5500us);
        }
    });
    QVERIFY(writer.isStarted());
    pty.close(); // the writer's process holds the device end alone now
    // Sleeping in the handler blocks the event loop from the acknowledgement on. After 30 ms both
    // the hang-up at 5.5 ms and the look at 20 ms are due, so the look has to discover the loss
    // itself.
    connect(&line.exchange, &TimedExchange::chunkReceived, &line.exchange,
            [] { std::this_thread::sleep_for(30ms); });

    QCOMPARE(valueOf(probeWriter(line.exchange)), std::optional(ProbeEnd::PortLost));
    QVERIFY(!line.port.Open());
    QVERIFY(writer.wait());
}

QTEST_GUILESS_MAIN(TestWriterConnection)
#include "tst_writerconnection.moc"
