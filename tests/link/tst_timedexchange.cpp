#include "cpuseconds.h"
#include "exchangeline.h"
#include "hexcodec.h"

#include <QSignalSpy>
#include <QTest>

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
    void unpluggedDeviceEndsTheWaitOnceWithoutSpinning();
    void sendOnClosedPortRaisesBeforeLogging();
};

void TestTimedExchange::probeAnsweredIsLoggedBothWays()
{
    Line line;
    QVERIFY(line.device.isValid());
    line.port.setOpen(true);
    line.answerWith(QByteArray::fromHex("06"));

    QCOMPARE(line.exchange.SendAndWait(HexToBytes("2")), WaitEnd::Reply);
    QCOMPARE(line.device.received(), QByteArray::fromHex("02"));
    QCOMPARE(BytesToHex(line.recvBuffer), QString("06"));
    QCOMPARE(line.log.lines().size(), 2);
    QCOMPARE(line.log.lines().at(0), ExchangeLog::timeText(line.sendTime) + ";Sendhex ; 02;");
    QCOMPARE(line.log.lines().at(1), ExchangeLog::timeText(line.lastRecvTime) + ";Recevhex ; 06;");
    QVERIFY(line.lastRecvTime >= line.sendTime);
}

void TestTimedExchange::silentDeviceEndsAtTheLimitWithOnlyTheSendLine()
{
    Line line;
    line.port.setOpen(true);
    const double cpuBefore = cpuSeconds();
    QCOMPARE(line.exchange.SendAndWait(HexToBytes("2")), WaitEnd::Timeout);
    const auto waited = TimedExchange::Clock::now() - line.exchange.sentAt();
    QVERIFY(waited >= 1500ms);
    QVERIFY2(waited < 1900ms, "the wait overran its limit");
    QVERIFY(line.recvBuffer.isEmpty());
    QCOMPARE(line.log.lines().size(), 1);
    QVERIFY(line.log.lines().at(0).endsWith(";Sendhex ; 02;"));
    // A spinning wait would burn the whole 1.5 s.
    QVERIFY2(cpuSeconds() - cpuBefore < 0.5, "the wait spins");
}

void TestTimedExchange::replyIsTakenOnlyAfterTheFirstLook()
{
    Line line;
    line.port.setOpen(true);
    line.answerWith(QByteArray::fromHex("06"));
    QCOMPARE(line.exchange.SendAndWait(HexToBytes("2")), WaitEnd::Reply);
    // The byte arrives within microseconds; the wait still ends only after 20 ms.
    QVERIFY(TimedExchange::Clock::now() - line.exchange.sentAt() > 20ms);
    // The reply line carries the moment the byte was taken, not the end of the wait.
    QCOMPARE(line.log.lines().at(1), ExchangeLog::timeText(line.lastRecvTime) + ";Recevhex ; 06;");
}

void TestTimedExchange::wholeBufferAtTheLookIsTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("hex");
    QTest::newRow("wrong byte") << QByteArray::fromHex("15") << "15";
    QTest::newRow("two bytes in one look") << QByteArray::fromHex("0606") << "06 06";
    QTest::newRow("zero byte") << QByteArray(1, '\0') << "00";
}

void TestTimedExchange::wholeBufferAtTheLookIsTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, hex);
    Line line;
    line.port.setOpen(true);
    line.answerWith(reply);
    QCOMPARE(line.exchange.SendAndWait(HexToBytes("2")), WaitEnd::Reply);
    QCOMPARE(BytesToHex(line.recvBuffer), hex);
    QVERIFY(line.log.lines().at(1).endsWith(";Recevhex ; " + hex + ";"));
}

void TestTimedExchange::secondChunkAfterTheLookIsKeptButNotLogged()
{
    Line line;
    line.port.setOpen(true);
    connect(&line.device, &PtyPair::bytesReceived, &line.device, [&line] {
        QTimer::singleShot(60, &line.device, [&line] { line.device.write(QByteArray::fromHex("AA")); });
        QTimer::singleShot(300, &line.device, [&line] { line.device.write(QByteArray::fromHex("BBCC")); });
    });
    QCOMPARE(line.exchange.SendAndWait(HexToBytes("2")), WaitEnd::Reply);
    QCOMPARE(BytesToHex(line.recvBuffer), QString("AA"));
    QVERIFY(line.log.lines().at(1).endsWith(";Recevhex ; AA;"));
    QTRY_COMPARE(BytesToHex(line.recvBuffer), QString("AA BB CC"));
    QCOMPARE(line.log.lines().size(), 2);
}

void TestTimedExchange::triggerTakesExactlyItsCount()
{
    Line line;
    line.port.setOpen(true);
    // The test plays the component's trigger itself.
    QObject::disconnect(&line.port, &TApdComPort::OnTrigger, nullptr, nullptr);
    line.recvBuffer = "x";
    QSignalSpy chunks(&line.exchange, &TimedExchange::chunkReceived);

    // Another message number changes nothing.
    line.exchange.Trigger(0x7E02, 3);
    QCOMPARE(line.recvBuffer, QByteArray("x"));
    QVERIFY(line.lastRecvTime.isNull());

    // A count of 0 takes nothing but stamps the time.
    line.exchange.Trigger(TApdComPort::DataAvailableTrigger, 0);
    QCOMPARE(line.recvBuffer, QByteArray("x"));
    QVERIFY(!line.lastRecvTime.isNull());

    // More than is waiting: the chunk is dropped whole, buffer and stamp untouched.
    line.device.write("ab");
    QTRY_COMPARE(line.port.InBuffUsed(), 2);
    const QDateTime stamp = line.lastRecvTime;
    QTest::qWait(5);
    line.exchange.Trigger(TApdComPort::DataAvailableTrigger, 3);
    QCOMPARE(line.recvBuffer, QByteArray("x"));
    QCOMPARE(line.lastRecvTime, stamp);

    // The bytes taken before the failure are gone with the chunk.
    QCOMPARE(line.port.InBuffUsed(), 0);
    line.device.write("cd");
    QTRY_COMPARE(line.port.InBuffUsed(), 2);
    line.exchange.Trigger(TApdComPort::DataAvailableTrigger, 2);
    QCOMPARE(line.recvBuffer, QByteArray("xcd"));
    QCOMPARE(chunks.count(), 2);
}

void TestTimedExchange::bytesBetweenExchangesAreDiscardedBySend()
{
    Line line;
    line.port.setOpen(true);
    line.device.write(QByteArray::fromHex("0102"));
    QTRY_COMPARE(line.recvBuffer, QByteArray::fromHex("0102"));
    line.answerWith(QByteArray::fromHex("06"));
    line.exchange.SendAndWait(HexToBytes("2"));
    QCOMPARE(BytesToHex(line.recvBuffer), QString("06"));
}

void TestTimedExchange::unpluggedDeviceEndsTheWaitOnceWithoutSpinning()
{
    Line line;
    line.port.setOpen(true);
    QSignalSpy lost(&line.port, &TApdComPort::PortLost);
    QTimer::singleShot(100, &line.device, [&line] { line.device.unplug(); });
    const double cpuBefore = cpuSeconds();
    QCOMPARE(line.exchange.SendAndWait(HexToBytes("2")), WaitEnd::PortLost);
    QVERIFY(TimedExchange::Clock::now() - line.exchange.sentAt() < 1000ms);
    QVERIFY(!line.port.Open());
    QTest::qWait(200);
    QCOMPARE(lost.count(), 1);
    QVERIFY2(cpuSeconds() - cpuBefore < 0.3, "a lost device kept the loop busy");
}

void TestTimedExchange::sendOnClosedPortRaisesBeforeLogging()
{
    Line line;
    QVERIFY_THROWS_EXCEPTION(std::exception, line.exchange.SendAndWait(HexToBytes("2")));
    QVERIFY(line.log.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestTimedExchange)
#include "tst_timedexchange.moc"
