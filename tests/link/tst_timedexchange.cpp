// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/hexcodec.h"
#include "system/fileaccess.h"
#include "system/testing/resourcelimits.h"
#include "tests/support/exchangeline.h"
#include "tests/support/resultvalue.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Vorquell;

using namespace std::chrono;

// The window's exchange on a pty.
using Line = ExchangeLine;

class TestTimedExchange : public QObject
{
    Q_OBJECT

private slots:
    void probeAnsweredIsLoggedBothWays();
    void silentDeviceEndsAtTheLimitWithOnlyTheSendLine();
    void replyIsTakenOnlyAfterTheFirstLook();
    void wholeBufferAtTheLookIsTheReply_data();
    void wholeBufferAtTheLookIsTheReply();
    void secondChunkAfterTheLookIsKeptButNotLogged();
    void triggerTakesExactlyItsCount();
    void bytesBetweenExchangesAreDiscardedBySend();
    void workWhileTheBytesAreOutFindsThemOnTheLine_data();
    void workWhileTheBytesAreOutFindsThemOnTheLine();
    void unpluggedDeviceEndsTheWaitOnceWithoutSpinning();
    void failedSendOrLogLineEndsTheExchangeThere_data();
    void failedSendOrLogLineEndsTheExchangeThere();
    void idleFloodKeepsTheNewestBytesAndAWaitTheFirst();
    void floodingDeviceKeepsEveryWaitBoundedAndOnTime_data();
    void floodingDeviceKeepsEveryWaitBoundedAndOnTime();
};

void TestTimedExchange::probeAnsweredIsLoggedBothWays()
{
    Line line;
    QVERIFY(line.device.isValid());
    QVERIFY(line.port.openPort().ok());
    // Must be set up before the send, because SendAndWait returns only once the wait is over.
    line.answerWith(QByteArray::fromHex("06"));

    // A single hex digit makes a whole byte: "2" goes out as 0x02, which the device confirms below
    // and the log shows as "02".
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Reply));
    QCOMPARE(line.device.received(), QByteArray::fromHex("02"));
    QCOMPARE(BytesToHex(line.exchange.receiveBuffer()), QString("06"));
    QCOMPARE(line.log.lines().size(), 2);
    QCOMPARE(line.log.lines().at(0), ExchangeLog::timeText(line.exchange.sendTime()) + ";Sendhex ; 02;");
    QCOMPARE(line.log.lines().at(1),
             ExchangeLog::timeText(line.exchange.lastReceiveTime()) + ";Recevhex ; 06;");
    QVERIFY(line.exchange.lastReceiveTime() >= line.exchange.sendTime());
}

void TestTimedExchange::silentDeviceEndsAtTheLimitWithOnlyTheSendLine()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    const double cpuBefore = cpuSeconds();
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Timeout));
    const auto waited = TimedExchange::Clock::now() - line.exchange.sentAt();
    QVERIFY(waited >= 1500ms);
    // How close to the limit it ends is a figure of the benchmarks; here, that it ends.
    QVERIFY2(waited < 3000ms, "the wait ran on long after its limit");
    QVERIFY(line.exchange.receiveBuffer().isEmpty());
    QCOMPARE(line.log.lines().size(), 1);
    QVERIFY(line.log.lines().at(0).endsWith(";Sendhex ; 02;"));
    // A spinning wait would burn the whole 1.5 s.
    QVERIFY2(cpuSeconds() - cpuBefore < 0.5, "the wait spins");
}

void TestTimedExchange::replyIsTakenOnlyAfterTheFirstLook()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    line.answerWith(QByteArray::fromHex("06"));
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Reply));
    // The byte arrives within microseconds; the wait still ends only after 20 ms.
    QVERIFY(TimedExchange::Clock::now() - line.exchange.sentAt() > 20ms);
    // The reply line carries the moment the byte was taken, not the end of the wait.
    QCOMPARE(line.log.lines().at(1),
             ExchangeLog::timeText(line.exchange.lastReceiveTime()) + ";Recevhex ; 06;");
}

void TestTimedExchange::wholeBufferAtTheLookIsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("hex");
    QTest::newRow("wrong byte") << QByteArray::fromHex("15") << "15";
    // Both bytes go out in one write, so they are in the buffer together at the first look. The
    // reply is then all of it, not just the first byte.
    QTest::newRow("two bytes in one look") << QByteArray::fromHex("0606") << "06 06";
    // Built from a length and a fill byte, because a plain C string would end at the NUL and give
    // an empty array, that is, no reply at all.
    QTest::newRow("zero byte") << QByteArray(1, '\0') << "00";
}

void TestTimedExchange::wholeBufferAtTheLookIsTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, hex);
    Line line;
    QVERIFY(line.port.openPort().ok());
    line.answerWith(reply);
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Reply));
    QCOMPARE(BytesToHex(line.exchange.receiveBuffer()), hex);
    QVERIFY(line.log.lines().at(1).endsWith(";Recevhex ; " + hex + ";"));
}

void TestTimedExchange::secondChunkAfterTheLookIsKeptButNotLogged()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    // The delays count from the moment the device sees the probe. AA at 60 ms misses the first
    // look at 20 ms but falls well inside the 1500 ms limit, so it ends the wait. BB CC at 300 ms
    // finds no wait running any more.
    connect(&line.device, &PtyPair::bytesReceived, &line.device, [&line] {
        QTimer::singleShot(60, &line.device, [&line] { line.device.write(QByteArray::fromHex("AA")); });
        QTimer::singleShot(300, &line.device, [&line] { line.device.write(QByteArray::fromHex("BBCC")); });
    });
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Reply));
    // Read straight after the wait, before the event loop runs again, so the chunk due at 300 ms
    // cannot be in the buffer yet.
    QCOMPARE(BytesToHex(line.exchange.receiveBuffer()), QString("AA"));
    QVERIFY(line.log.lines().at(1).endsWith(";Recevhex ; AA;"));
    // Spins the event loop until the late chunk is in. It is appended to AA, because it is the
    // next send that empties the buffer, not the end of a wait.
    QTRY_COMPARE(BytesToHex(line.exchange.receiveBuffer()), QString("AA BB CC"));
    QCOMPARE(line.log.lines().size(), 2);
}

void TestTimedExchange::triggerTakesExactlyItsCount()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    // Leaves one known byte in the buffer, so the checks below can tell a buffer left alone from
    // one that was emptied.
    line.device.write("x");
    QTRY_COMPARE(line.exchange.receiveBuffer(), QByteArray("x"));
    // The test plays the component's trigger itself.
    QObject::disconnect(&line.port, &TApdComPort::OnTrigger, nullptr, nullptr);
    // Created after "x" has arrived, so the chunk that brought it is not counted.
    QSignalSpy chunks(&line.exchange, &TimedExchange::chunkReceived);

    // Another message number changes nothing.
    const QDateTime first = line.exchange.lastReceiveTime();
    // Lets the clock move on. Without the pause a wrongly renewed stamp could equal the old one in
    // its milliseconds and go unnoticed.
    QTest::qWait(5);
    line.exchange.Trigger(0x7E02, 3);
    QCOMPARE(line.exchange.receiveBuffer(), QByteArray("x"));
    QCOMPARE(line.exchange.lastReceiveTime(), first);

    // A count of 0 takes nothing but stamps the time.
    line.exchange.Trigger(TApdComPort::DataAvailableTrigger, 0);
    QCOMPARE(line.exchange.receiveBuffer(), QByteArray("x"));
    QVERIFY(line.exchange.lastReceiveTime() > first);

    // More than is waiting: the chunk is dropped whole, buffer and stamp untouched.
    line.device.write("ab");
    // With the trigger disconnected nothing takes these bytes, so they stay in the port's own
    // buffer until the test asks for them.
    QTRY_COMPARE(line.port.InBuffUsed(), 2);
    const QDateTime stamp = line.exchange.lastReceiveTime();
    QTest::qWait(5);
    line.exchange.Trigger(TApdComPort::DataAvailableTrigger, 3);
    QCOMPARE(line.exchange.receiveBuffer(), QByteArray("x"));
    QCOMPARE(line.exchange.lastReceiveTime(), stamp);

    // The bytes taken before the failure are gone with the chunk.
    QCOMPARE(line.port.InBuffUsed(), 0);
    line.device.write("cd");
    QTRY_COMPARE(line.port.InBuffUsed(), 2);
    line.exchange.Trigger(TApdComPort::DataAvailableTrigger, 2);
    // "x" outlived the failed chunk and "ab" did not: had the failure put its bytes back or kept a
    // part of them, they would stand between "x" and "cd".
    QCOMPARE(line.exchange.receiveBuffer(), QByteArray("xcd"));
    // Four triggers were played by hand and two signals are expected, so a trigger does not by
    // itself mean that a chunk is announced.
    QCOMPARE(chunks.count(), 2);
}

void TestTimedExchange::bytesBetweenExchangesAreDiscardedBySend()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    line.device.write(QByteArray::fromHex("0102"));
    // Waits until the stray bytes have really reached the exchange. If they were still under way,
    // the send would have nothing to discard and they could be taken for part of the reply.
    QTRY_COMPARE(line.exchange.receiveBuffer(), QByteArray::fromHex("0102"));
    line.answerWith(QByteArray::fromHex("06"));
    QVERIFY(line.exchange.SendAndWait(HexToBytes("2")).ok());
    // Without the discard this would read 01 02 06.
    QCOMPARE(BytesToHex(line.exchange.receiveBuffer()), QString("06"));
}

void TestTimedExchange::workWhileTheBytesAreOutFindsThemOnTheLine_data()
{
    QTest::addColumn<int>("workMs");
    QTest::addColumn<int>("sends");
    // What the device answers during the work, and what the wait then judges.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("judged");
    QTest::newRow("work within the wait: judged at the first look after the real send")
        << 30 << 1 << QByteArray::fromHex("06") << QByteArray::fromHex("06");
    QTest::newRow("two answers during the work: the look sees both")
        << 30 << 1 << QByteArray::fromHex("0606") << QByteArray::fromHex("0606");
    QTest::newRow("work past the limit: the answer it hid is thrown away, the bytes sent again")
        << 1600 << 2 << QByteArray::fromHex("0606") << QByteArray::fromHex("06");
}

// Work that runs while the bytes are out (the record's syncs ride on the probe) finds them on the
// line already, and the wait is judged on the moments of that send.
void TestTimedExchange::workWhileTheBytesAreOutFindsThemOnTheLine()
{
    QFETCH(int, workMs);
    QFETCH(int, sends);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, judged);
    Line line;
    QVERIFY(line.port.openPort().ok());
    // A send the work did not see is answered by the device once.
    QObject::connect(&line.device, &PtyPair::bytesReceived, &line.device,
                     [&line] { line.device.write(QByteArray::fromHex("06")); });
    QByteArray onTheLine;
    const Result<WaitEnd, LinkProblem> waited = line.exchange.SendAndWait(HexToBytes("2"), [&] {
        onTheLine = readWaiting(line.device.deviceEnd(), 16).bytes;
        line.device.write(answer);
        QThread::msleep(static_cast<unsigned long>(workMs));
    });
    QCOMPARE(onTheLine, QByteArray::fromHex("02"));
    QCOMPARE(valueOf(waited), std::optional(WaitEnd::Reply));
    QCOMPARE(line.exchange.receiveBuffer(), judged);
    QCOMPARE(line.log.lines().filter(";Sendhex ; 02;").size(), sends);
    QVERIFY(line.log.lines().last().endsWith(";Recevhex ; " + BytesToHex(judged) + ";"));
}

void TestTimedExchange::unpluggedDeviceEndsTheWaitOnceWithoutSpinning()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    QSignalSpy lost(&line.port, &TApdComPort::PortLost);
    QTimer::singleShot(100, &line.device, [&line] { line.device.unplug(); });
    const double cpuBefore = cpuSeconds();
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::PortLost));
    QVERIFY(TimedExchange::Clock::now() - line.exchange.sentAt() < line.exchange.limits().limit);
    QVERIFY(!line.port.Open());
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
    QVERIFY2(cpuSeconds() - cpuBefore < 0.3, "a lost device kept the loop busy");
}

void TestTimedExchange::failedSendOrLogLineEndsTheExchangeThere_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<LinkFault>("fault");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("lines"); // kept in memory for the next save that works
    QTest::newRow("send on a closed port: nothing logged")
        << false << LinkFault::NotOpen << QByteArray() << 0;
    // The byte leaves before its line is saved, so the device still gets 02 although the exchange
    // fails. The line stays in memory, hence one line.
    QTest::newRow("log gone: the send line, then no wait")
        << true << LinkFault::LogNotWritten << QByteArray::fromHex("02") << 1;
}

void TestTimedExchange::failedSendOrLogLineEndsTheExchangeThere()
{
    QFETCH(bool, portOpen);
    QFETCH(LinkFault, fault);
    QFETCH(QByteArray, sent);
    QFETCH(int, lines);
    Line line;
    // A first look far off: an exchange that waited after its failure would be seen under any load.
    line.exchange.setLimits({1500ms, 3000ms});
    {
        QTemporaryDir logDir;
        QFile marker(logDir.filePath("writelog.txt"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        line.log.setUp(logDir.path() + '/', QDateTime::currentDateTime());
    } // the log's folder is gone
    if (portOpen)
        QVERIFY(line.port.openPort().ok());
    line.answerWith(QByteArray::fromHex("06"));

    const Result<WaitEnd, LinkProblem> waited = line.exchange.SendAndWait(HexToBytes("2"));
    QVERIFY(!waited.ok());
    QCOMPARE(waited.fault().fault, fault);
    QVERIFY2(TimedExchange::Clock::now() - line.exchange.sentAt() < line.exchange.limits().firstLook,
             "the exchange waited after its failure");
    QTRY_COMPARE(line.device.received(), sent);
    QCOMPARE(line.log.lines().size(), lines);
}

void TestTimedExchange::idleFloodKeepsTheNewestBytesAndAWaitTheFirst()
{
    Line line;
    QVERIFY(line.port.openPort().ok());
    // 256 KB while no wait runs, in pieces the pty takes at once.
    QByteArray flood;
    // The letter changes with each piece, so a buffer holding the wrong stretch of the flood would
    // differ from the expected one in content, not only in length.
    for (int i = 0; i < 256; ++i) {
        const QByteArray piece(1024, char('a' + i % 26));
        line.device.write(piece);
        flood += piece;
        QTest::qWait(1);
    }
    flood += "END!";
    line.device.write("END!");
    // The marker comes last in the stream, so seeing it at the end means the whole flood has
    // passed through the exchange.
    QTRY_VERIFY(line.exchange.receiveBuffer().endsWith("END!"));
    QTRY_COMPARE(line.port.InBuffUsed(), 0);
    QCOMPARE(line.exchange.receiveBuffer().size(), TimedExchange::IdleKeep);
    // While idle the oldest bytes give way: what stays is the tail of the flood, the marker
    // included.
    QCOMPARE(line.exchange.receiveBuffer(), flood.right(TimedExchange::IdleKeep));

    // A reply longer than a wait keeps is a reply; its first bytes are kept, the rest counted.
    const QByteArray longReply = QByteArray(TimedExchange::WaitKeep, 'r') + QByteArray(1000, 's');
    line.answerWith(longReply);
    QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Reply));
    // Inside a wait it is the other way round: the leading bytes stay, here nothing but 'r', and
    // the 1000 's' bytes are only counted. The idle bytes from before are gone as well, or they
    // would stand in front.
    QCOMPARE(line.exchange.receiveBuffer(), longReply.left(TimedExchange::WaitKeep));
    QCOMPARE(line.exchange.leftOut(), 1000);
    QCOMPARE(line.log.lines().last(),
             ExchangeLog::timeText(line.exchange.lastReceiveTime()) + ";Recevhex ; " +
                 BytesToHex(longReply.left(TimedExchange::WaitKeep)) + " ... (+1000 bytes left out);");
}

void TestTimedExchange::floodingDeviceKeepsEveryWaitBoundedAndOnTime_data()
{
    QTest::addColumn<QString>("wait");
    QTest::addColumn<int>("limitMs"); // when the wait ends, counted from its start

    // The probe's reply is judged at the first look; a start byte amid a flood never comes.
    QTest::newRow("probe, judged at the first look") << "probe" << 20;
    // The flood consists of 0x06 while the wait asks for a lone 0x02, so its condition cannot come
    // true.
    QTest::newRow("start byte, until the limit") << "start byte" << 1500;
    // Quiet means 100 ms without a byte, which a device that never pauses does not grant, so the
    // cap has to end the wait.
    QTest::newRow("quiet line, until its cap") << "quiet" << 1500;
}

// A device that sends without pause: every wait still ends at its limit, give or take one pass,
// and neither the buffer nor a log line grows with the flood.
void TestTimedExchange::floodingDeviceKeepsEveryWaitBoundedAndOnTime()
{
    QFETCH(QString, wait);
    QFETCH(int, limitMs);

    Line line;
    QVERIFY(line.port.openPort().ok());
    LineFlood flood(line.device, char(0x06));
    QTRY_VERIFY(flood.written() > 0);
    const auto start = TimedExchange::Clock::now();
    if (wait == "probe") {
        QCOMPARE(valueOf(line.exchange.SendAndWait(HexToBytes("2"))), std::optional(WaitEnd::Reply));
    } else if (wait == "start byte") {
        QVERIFY(line.exchange.send(HexToBytes("2")).ok());
        const WaitEnd end =
            line.exchange.waitFor([](const QByteArray& b) { return b == QByteArray(1, 0x02); });
        QCOMPARE(end, WaitEnd::Timeout);
    } else {
        line.exchange.waitQuiet(100ms, milliseconds(limitMs));
        QVERIFY(!line.exchange.receiveBuffer().isEmpty());
    }
    const auto waited = TimedExchange::Clock::now() - start;

    QVERIFY(waited >= milliseconds(limitMs));
    QVERIFY2(waited < milliseconds(limitMs) + 1500ms,
             qPrintable(QString("the wait took %1 ms").arg(duration_cast<milliseconds>(waited).count())));
    QCOMPARE(line.exchange.receiveBuffer(), QByteArray(TimedExchange::WaitKeep, 0x06));
    QVERIFY2(line.exchange.leftOut() > 0, "the flood did not outrun the kept bytes");
    QVERIFY(line.port.InBuffUsed() <= line.port.InSize);
    if (wait == "probe") {
        const QString reply = line.log.lines().last();
        QCOMPARE(reply, ExchangeLog::timeText(line.exchange.lastReceiveTime()) + ";Recevhex ; " +
                            BytesToHex(line.exchange.receiveBuffer()) +
                            QString(" ... (+%1 bytes left out);").arg(line.exchange.leftOut()));
    }
}

QTEST_GUILESS_MAIN(TestTimedExchange)
#include "tst_timedexchange.moc"
