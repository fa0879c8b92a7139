// SPDX-License-Identifier: GPL-3.0-or-later
// The write as a value: what the transaction reports for each way a writer can behave, with no
// window around it.
#include "link/linkproblem.h"
#include "mastercard/writetransaction.h"
#include "tests/support/exchangeline.h"
#include "tests/support/fakewriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Vorquell;

using namespace std::chrono_literals;

// Runs WriteTransaction directly on an ExchangeLine, which supplies the port, the timed exchange
// and the log, against a FakeWriter with scripted answers. A write goes from the probe to its
// acknowledgement, then the frame, the start byte and a five-byte reply, and the tests stop or
// disturb it at these points. They check the returned report together with the bytes the writer
// received and the lines the log kept. Two kinds of ending are kept apart: an outcome inside a
// report, and a LinkProblem returned in place of one.
Q_DECLARE_METATYPE(Vorquell::CardOutcome)
Q_DECLARE_METATYPE(Vorquell::WriteStage)

namespace {

using Pieces = QList<FakeWriter::Piece>;

// The exact bytes sent for the default configuration. The eight password digits go in as the four
// bytes 12 34 56 78, so changing the password below changes this frame as well.
const QByteArray DefaultFrame = QByteArray::fromHex("AA20150102000000FFFFFFFFFFFF40002808AA12345678005E03");

CardConfiguration defaultConfiguration()
{
    CardConfiguration configuration;
    configuration.password = QStringLiteral("12345678");
    return configuration;
}

} // namespace

// The private slots are run by Qt Test; those ending in _data supply the rows for the test they
// are named after. Each test has its own line and writer.
class TestWriteTransaction : public QObject
{
    Q_OBJECT

private slots:
    void reportsHowTheWriteEnded_data();
    void reportsHowTheWriteEnded();
    void rejectedInputSendsNothing();
    void closingEndsTheWriteWithoutAFailure();
    void logFailing_data();
    void logFailing();
    void sendIntoAClosedPortEndsTheWriteAsLost();
    void sendRefusedByAnOpenPortEndsTheWriteAsItsFault();
    void lateBytesOfAnIncompleteReplySpareTheNextCard_data();
    void lateBytesOfAnIncompleteReplySpareTheNextCard();
};

void TestWriteTransaction::reportsHowTheWriteEnded_data()
{
    // Each Pieces value lists what the writer answers at one step as pairs of a delay in
    // milliseconds and bytes; an empty list means silence.
    QTest::addColumn<Pieces>("probe");
    QTest::addColumn<Pieces>("start");
    QTest::addColumn<Pieces>("result");
    QTest::addColumn<int>("unplugAfterFrameMs"); // -1: stays
    QTest::addColumn<CardOutcome>("outcome");
    QTest::addColumn<int>("resultCode"); // -1: none
    QTest::addColumn<bool>("frameSent");
    QTest::addColumn<WriteStage>("stage"); // the wait the write ended in

    const Pieces ack = {{0, QByteArray::fromHex("06")}};
    const Pieces start = {{0, QByteArray::fromHex("02")}};
    // Builds an answer that comes whole and at once, for the rows where timing plays no part.
    const auto reply = [](const char* hex) {
        return Pieces{{0, QByteArray::fromHex(hex)}};
    };
    QTest::newRow("written") << ack << start << reply("0200000003") << -1 << CardOutcome::Written << 0x00
                             << true << WriteStage::AwaitingResult;
    // Only the second byte decides: 00 means written even when the four bytes around it are all
    // EE.
    QTest::newRow("written, other bytes not judged")
        << ack << start << reply("EE00EEEEEE") << -1 << CardOutcome::Written << 0x00 << true
        << WriteStage::AwaitingResult;
    QTest::newRow("write failed") << ack << start << reply("02FF000003") << -1 << CardOutcome::WriteFailed
                                  << 0xFF << true << WriteStage::AwaitingResult;
    // 01 is neither 00 nor FF, so it is reported as unknown with the code kept, not counted as a
    // failure or a success.
    QTest::newRow("unknown result") << ack << start << reply("0201000003") << -1 << CardOutcome::UnknownResult
                                    << 0x01 << true << WriteStage::AwaitingResult;
    // Three bytes at once and two more after 100 ms make the five, well inside the 400 ms limit,
    // so the pieces are joined before the result is judged.
    QTest::newRow("reply in two pieces")
        << ack << start << Pieces{{0, QByteArray::fromHex("02FF00")}, {100, QByteArray::fromHex("000003")}}
        << -1 << CardOutcome::WriteFailed << 0xFF << true << WriteStage::AwaitingResult;
    // Any answer to the probe but 06 stops the write before the frame, so the scripted start byte
    // is never used.
    QTest::newRow("probe refused") << reply("15") << start << Pieces{} << -1 << CardOutcome::ProbeFailed << -1
                                   << false << WriteStage::Probing;
    QTest::newRow("probe unanswered") << Pieces{} << start << Pieces{} << -1 << CardOutcome::ProbeFailed << -1
                                      << false << WriteStage::Probing;
    // Two bytes where one is expected do not count as a start byte, even though both are 02.
    QTest::newRow("start byte with another byte")
        << ack << reply("0202") << Pieces{} << -1 << CardOutcome::NoStartByte << -1 << true
        << WriteStage::AwaitingStartByte;
    // Four of the five bytes are no result, although the second one already reads 00.
    QTest::newRow("reply of four bytes") << ack << start << reply("02000000") << -1 << CardOutcome::NoResult
                                         << -1 << true << WriteStage::AwaitingResult;
    // The writer is silent after the frame and goes away after 50 ms, long before the 400 ms
    // limit, so the loss and not the timeout ends the wait.
    QTest::newRow("writer gone during the start byte wait")
        << ack << Pieces{} << Pieces{} << 50 << CardOutcome::PortLost << -1 << true
        << WriteStage::AwaitingStartByte;
    // The same loss one step later: the start byte has come, so only the stage tells this row from
    // the one before.
    QTest::newRow("writer gone during the result wait")
        << ack << start << Pieces{} << 50 << CardOutcome::PortLost << -1 << true
        << WriteStage::AwaitingResult;
}

void TestWriteTransaction::reportsHowTheWriteEnded()
{
    QFETCH(Pieces, probe);
    QFETCH(Pieces, start);
    QFETCH(Pieces, result);
    QFETCH(int, unplugAfterFrameMs);
    QFETCH(CardOutcome, outcome);
    QFETCH(int, resultCode);
    QFETCH(bool, frameSent);
    QFETCH(WriteStage, stage);

    ExchangeLine line;
    line.exchange.setLimits({20ms, 400ms});
    FakeWriter writer;
    writer.probeAnswer = probe;
    writer.startAnswer = start;
    writer.resultAnswer = result;
    // The unplugging is timed from the moment the writer has the frame, so the probe and the
    // sending are never disturbed.
    if (unplugAfterFrameMs >= 0) {
        connect(&writer, &FakeWriter::frameTaken, &writer, [&writer, unplugAfterFrameMs] {
            QTimer::singleShot(unplugAfterFrameMs, &writer, [&writer] { writer.pty().unplug(); });
        });
    }
    // The map is given the writer's path as its one device, and must be set before the port is
    // opened.
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    QVERIFY(line.port.openPort().ok());

    const Result<WriteReport, LinkProblem> reportRun =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    // Each ending in the table, lost ports included, comes back as a report; none is a
    // LinkProblem.
    QVERIFY(reportRun.ok());
    const WriteReport& report = reportRun.value();
    QCOMPARE(report.outcome, std::optional<CardOutcome>(outcome));
    // The code is empty unless a complete reply was judged, so a missing result cannot be mistaken
    // for the code 00.
    QCOMPARE(report.result,
             resultCode < 0 ? std::optional<quint8>() : std::optional<quint8>(quint8(resultCode)));
    // The report holds the frame only if it was sent, which tells the caller whether the card may
    // have been touched.
    QCOMPARE(report.frame, frameSent ? DefaultFrame : QByteArray());
    QCOMPARE(report.stage, stage);
    QVERIFY(!report.rejection);
    QCOMPARE(writer.probes, 1);
    // The frame arrives once at most: no failure in the table makes the transaction send it again.
    QCOMPARE(writer.frames, frameSent ? QList<QByteArray>{DefaultFrame} : QList<QByteArray>{});
}

void TestWriteTransaction::rejectedInputSendsNothing()
{
    ExchangeLine line;
    FakeWriter writer;
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    QVERIFY(line.port.openPort().ok());
    CardConfiguration configuration = defaultConfiguration();
    // Seven digits, one short of the password the other tests use.
    configuration.password = QStringLiteral("1234567");

    const Result<WriteReport, LinkProblem> reportRun =
        WriteTransaction(line.exchange, line.log).run(configuration);
    QVERIFY(reportRun.ok());
    const WriteReport& report = reportRun.value();
    QVERIFY(report.rejected());
    // No outcome is set, since no card was attempted; the rejection names the field instead.
    QVERIFY(!report.outcome);
    QCOMPARE(report.rejection, std::optional<ConfigRejection>(ConfigRejection::Password));
    QVERIFY(report.frame.isEmpty());
    // Lets the event loop deliver any bytes sent by mistake before the writer's input is found
    // empty.
    QTest::qWait(50);
    // Not even the probe went out, so the input is checked before the line is used.
    QVERIFY(writer.pty().received().isEmpty());
    QVERIFY(line.log.lines().isEmpty());
}

void TestWriteTransaction::closingEndsTheWriteWithoutAFailure()
{
    ExchangeLine line;
    FakeWriter writer;
    // Without a start byte the write is still waiting when the abort comes.
    writer.startAnswer.clear();
    connect(&writer, &FakeWriter::frameTaken, &writer,
            [&line] { line.exchange.abortWait(WaitEnd::Closing); });
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    QVERIFY(line.port.openPort().ok());

    const Result<WriteReport, LinkProblem> reportRun =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    QVERIFY(reportRun.ok());
    const WriteReport& report = reportRun.value();
    QVERIFY(report.closing());
    // Closing leaves the outcome empty, so callers must test closing() before they read it.
    QVERIFY(!report.outcome);
    // The frame had gone out before the abort, and the report still says so.
    QCOMPARE(report.frame, DefaultFrame);
}

void TestWriteTransaction::logFailing_data()
{
    QTest::addColumn<bool>("onceTheFrameIsOut");
    QTest::newRow("before the frame: the error ends the write") << false;
    QTest::newRow("once the frame is out: the card is finished") << true;
}

// The log's folder goes away before the write, or its file gives way to a folder once the frame
// is out, when the writer may be writing the card.
void TestWriteTransaction::logFailing()
{
    QFETCH(bool, onceTheFrameIsOut);
    QTemporaryDir logDir;
    QFile marker(logDir.filePath("writelog.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    ExchangeLine line;
    // The log is set up once the marker file is in its folder, and both cases break it only after
    // that.
    line.log.setUp(logDir.path() + '/', QDateTime::currentDateTime());
    FakeWriter writer;
    // The start byte is held back for 50 ms, so the log is already broken when the next line has
    // to be saved.
    writer.startAnswer = {{50, QByteArray::fromHex("02")}};
    if (onceTheFrameIsOut) {
        connect(&writer, &FakeWriter::frameTaken, &writer, [&line] {
            QFile::remove(line.log.fileName());
            // The folder takes the file's name, so later saves fail even when the test runs as
            // root.
            QDir().mkdir(line.log.fileName());
        });
    } else {
        QVERIFY(logDir.remove());
    }
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    QVERIFY(line.port.openPort().ok());

    const Result<WriteReport, LinkProblem> report =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    if (!onceTheFrameIsOut) {
        // Before the frame nothing has happened to the card, so the log's error can end the write
        // and be returned in place of a report.
        QVERIFY(!report.ok() && report.fault().fault == LinkFault::LogNotWritten);
        QTest::qWait(50);
        QCOMPARE(writer.pty().received(), QByteArray::fromHex("02")); // the probe, and no frame
        return;
    }
    QVERIFY(report.ok());
    QCOMPARE(report->outcome, std::optional(CardOutcome::Written));
    // Once the frame is out, the same fault is only attached to the report, beside the outcome the
    // writer gave.
    QVERIFY(report->logError && report->logError->fault == LinkFault::LogNotWritten);
    QCOMPARE(line.log.lines().size(), 6); // kept for the next save that works
}

// A port closed under the write (the device gone before its loss was dispatched) ends it as
// lost, whichever send meets it, instead of raising.
void TestWriteTransaction::sendIntoAClosedPortEndsTheWriteAsLost()
{
    ExchangeLine line;
    FakeWriter writer;
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    QVERIFY(line.port.openPort().ok());
    // Closing the port object directly leaves the transaction to find out at its first send, with
    // no loss reported beforehand.
    line.port.closePort();

    const Result<WriteReport, LinkProblem> reportRun =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    QVERIFY(reportRun.ok());
    const WriteReport& report = reportRun.value();
    QCOMPARE(report.outcome, std::optional(CardOutcome::PortLost));
    // The probe is the first send, so the write ends at that stage and no frame is recorded.
    QCOMPARE(report.stage, WriteStage::Probing);
    QVERIFY(report.frame.isEmpty());
    // A send that failed is not logged, so the log shows only bytes that really left.
    QVERIFY(line.log.lines().isEmpty());
}

// The port is there but will not take the bytes: that is the write's fault, not a lost port.
void TestWriteTransaction::sendRefusedByAnOpenPortEndsTheWriteAsItsFault()
{
    ExchangeLine line;
    FakeWriter writer;
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    // An output buffer of size 0 has no room for the probe. It is set before the port is opened.
    line.port.OutSize = 0;
    QVERIFY(line.port.openPort().ok());

    const Result<WriteReport, LinkProblem> report =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    // Unlike the closed port above, this gives no report and no outcome: the caller gets the fault
    // itself.
    QVERIFY(!report.ok());
    QCOMPARE(report.fault().fault, LinkFault::SendBufferFull);
    // The port stays open after the refusal, which is what separates this from a loss.
    QVERIFY(line.port.Open());
    QVERIFY(line.log.lines().isEmpty());
    QTest::qWait(50);
    // Read after the pause, so that a probe still on its way would have been counted.
    QCOMPARE(writer.probes, 0);
}

void TestWriteTransaction::lateBytesOfAnIncompleteReplySpareTheNextCard_data()
{
    QTest::addColumn<Pieces>("start");
    QTest::addColumn<Pieces>("result");
    QTest::addColumn<CardOutcome>("outcome");
    QTest::addColumn<QString>("lateLine"); // the received line logged after the failure

    const Pieces start = {{0, QByteArray::fromHex("02")}};
    // Three bytes come in time and the last two at 1550 ms, 50 ms past the 1500 ms limit set in
    // the test. The card has no result, and the log must show the rest as 00 03.
    QTest::newRow("reply's rest after the limit")
        << start << Pieces{{0, QByteArray::fromHex("02FF00")}, {1550, QByteArray::fromHex("0003")}}
        << CardOutcome::NoResult << QStringLiteral("00 03");
    // The same delay on the start byte: the card gives up at 1500 ms and the lone 02 arrives just
    // after.
    QTest::newRow("start byte after the limit") << Pieces{{1550, QByteArray::fromHex("02")}} << Pieces{}
                                                << CardOutcome::NoStartByte << QStringLiteral("02");
}

// At the window's limits: the bytes the writer still sends after a card gave up are logged as
// received, and the next card's probe meets a quiet line.
void TestWriteTransaction::lateBytesOfAnIncompleteReplySpareTheNextCard()
{
    QFETCH(Pieces, start);
    QFETCH(Pieces, result);
    QFETCH(CardOutcome, outcome);
    QFETCH(QString, lateLine);

    ExchangeLine line;
    // The rows depend on this limit: their 1550 ms has to fall after it, yet soon enough to be
    // caught before the run returns. Change them together.
    line.exchange.setLimits({20ms, 1500ms});
    FakeWriter writer;
    writer.startAnswer = start;
    writer.resultAnswer = result;
    line.port.setPortMap(PortMap(QStringLiteral("/nonexistent/"), {writer.slavePath()}));
    QVERIFY(line.port.openPort().ok());

    const Result<WriteReport, LinkProblem> firstRun =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    QVERIFY(firstRun.ok());
    const WriteReport& first = firstRun.value();
    QCOMPARE(first.outcome, std::optional<CardOutcome>(outcome));
    // The late bytes are the last line in the log when the first run returns, so the transaction
    // itself waited for them and took them off the line.
    QVERIFY2(line.log.lines().last().endsWith(QStringLiteral(";Recevhex ; %1;").arg(lateLine)),
             qPrintable(line.log.lines().join('\n')));

    // From here the writer answers promptly and in full, so only leftovers of the first card could
    // spoil the second.
    writer.startAnswer = {{0, QByteArray::fromHex("02")}};
    writer.resultAnswer = {{0, QByteArray::fromHex("0200000003")}};
    const Result<WriteReport, LinkProblem> secondRun =
        WriteTransaction(line.exchange, line.log).run(defaultConfiguration());
    QVERIFY(secondRun.ok());
    const WriteReport& second = secondRun.value();
    // Had 00 03 or 02 still been waiting, the second probe would have read it instead of its
    // acknowledgement and failed.
    QCOMPARE(second.outcome, std::optional<CardOutcome>(CardOutcome::Written));
    // One probe for each card: the second was answered at the first try.
    QCOMPARE(writer.probes, 2);
}

// An application object without a GUI is enough, since the waits and the fake writer need only an
// event loop.
QTEST_GUILESS_MAIN(TestWriteTransaction)
#include "tst_writetransaction.moc"
