#include "apdcomport.h"
#include "linkerror.h"
#include "portmap.h"
#include "ptypair.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void systemPortsInNumberOrder_data();
    void systemPortsInNumberOrder();
    void entryInProgramDirectoryOwnsItsNumber();
    void opensAPtyAndCarriesEveryByteValue();
    void failedOpeningsRaiseAndLeaveThePortClosed_data();
    void failedOpeningsRaiseAndLeaveThePortClosed();
    void portHeldByAnotherOpenFails();
    void closeIsHarmlessWhenClosed();
    void sendRefusedWhenClosedOrTooLarge();
};

void TestSerialPort::systemPortsInNumberOrder_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("USB, then ACM, then others, natural order")
        << QStringList{"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyS0"}
        << QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS1"};
    QTest::newRow("nothing") << QStringList{} << QStringList{};
}

void TestSerialPort::systemPortsInNumberOrder()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, ordered);
    // ttyS0 is the active console here and must never be opened as a port.
    QCOMPARE(PortMap::orderSystemPorts(listed, {"ttyS0"}), ordered);
    const PortMap map("/nonexistent/", ordered);
    for (int n = 1; n <= ordered.size(); ++n)
        QCOMPARE(map.pathFor(n), ordered.at(n - 1));
    QVERIFY(map.pathFor(ordered.size() + 1).isEmpty());
    QVERIFY(map.pathFor(0).isEmpty());
}

void TestSerialPort::entryInProgramDirectoryOwnsItsNumber()
{
    QTemporaryDir dir;
    PtyPair device;
    QVERIFY(QFile::link(device.slavePath(), dir.filePath("COM2")));
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("COM3")));
    const PortMap map(dir.path() + '/', {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"});
    QCOMPARE(map.pathFor(1), QString("/dev/ttyUSB0"));
    QCOMPARE(map.pathFor(2), device.slavePath());   // the device's own name, not the link's
    QCOMPARE(map.pathFor(3), dir.filePath("COM3")); // a dangling entry still owns its number
}

void TestSerialPort::opensAPtyAndCarriesEveryByteValue()
{
    PtyPair device;
    TApdComPort port;
    port.setPortMap(PortMap("/nonexistent/", {device.slavePath()}));
    port.setComNumber(1);
    port.setOpen(true);
    QVERIFY(port.Open());
    QCOMPARE(port.devicePath(), device.slavePath());

    QByteArray all;
    for (int v = 0; v < 256; ++v)
        all.append(static_cast<char>(v));
    port.PutString(all);
    QTRY_COMPARE(device.received(), all);

    QSignalSpy triggers(&port, &TApdComPort::OnTrigger);
    device.write(all);
    QTRY_COMPARE(port.InBuffUsed(), 256);
    QByteArray got;
    for (int i = 0; i < 256; ++i)
        got.append(port.GetChar());
    QCOMPARE(got, all);
    QVERIFY(!triggers.isEmpty());
    QCOMPARE(triggers.first().at(1).value<quint16>(), TApdComPort::DataAvailableTrigger);
}

void TestSerialPort::failedOpeningsRaiseAndLeaveThePortClosed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bufferFull");
    QTest::newRow("missing device") << "/nonexistent/ttyUSB9" << 35748;
    QTest::newRow("no number") << "" << 35748;
    QTest::newRow("line settings rejected") << "/dev/null" << 35748;
    QTest::newRow("BufferFull above InSize") << "PTY" << 40961;
    QTest::newRow("BufferResume above BufferFull") << "PTY" << 10239;
}

void TestSerialPort::failedOpeningsRaiseAndLeaveThePortClosed()
{
    QFETCH(QString, path);
    QFETCH(int, bufferFull);
    PtyPair device;
    TApdComPort port;
    port.BufferFull = bufferFull;
    port.setPortMap(PortMap("/nonexistent/", {path == "PTY" ? device.slavePath() : path}));
    port.setComNumber(1);
    QVERIFY_THROWS_EXCEPTION(LinkError, port.setOpen(true));
    QVERIFY(!port.Open());
}

void TestSerialPort::portHeldByAnotherOpenFails()
{
    PtyPair device;
    TApdComPort holder;
    TApdComPort second;
    for (TApdComPort* p : {&holder, &second}) {
        p->setPortMap(PortMap("/nonexistent/", {device.slavePath()}));
        p->setComNumber(1);
    }
    holder.setOpen(true);
    QVERIFY_THROWS_EXCEPTION(LinkError, second.setOpen(true));
    QVERIFY(holder.Open());
    holder.setOpen(false);
    second.setOpen(true);
    QVERIFY(second.Open());
}

void TestSerialPort::closeIsHarmlessWhenClosed()
{
    TApdComPort port;
    port.setOpen(false);
    port.setOpen(false);
    QVERIFY(!port.Open());
}

void TestSerialPort::sendRefusedWhenClosedOrTooLarge()
{
    PtyPair device;
    TApdComPort port;
    QVERIFY_THROWS_EXCEPTION(LinkError, port.PutString("x"));
    port.setPortMap(PortMap("/nonexistent/", {device.slavePath()}));
    port.setComNumber(1);
    port.OutSize = 16;
    port.setOpen(true);
    QVERIFY_THROWS_EXCEPTION(LinkError, port.PutString(QByteArray(17, 'x')));
    port.PutString(QByteArray(16, 'x'));
    QTRY_COMPARE(device.received(), QByteArray(16, 'x'));
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
