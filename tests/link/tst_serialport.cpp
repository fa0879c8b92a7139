// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/apdcomport.h"
#include "link/linkproblem.h"
#include "link/portmap.h"
#include "tests/support/ptypair.h"
#include "tests/support/resultvalue.h"
#include "tools/words/linkwords.h"
#include "tools/words/portlisting.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Vorquell;

// Checks the way from a COM number to a working serial line: which device a number stands for, and
// how the port component opens, carries bytes, refuses and closes. The mapping tests build a
// PortMap from folders of COMn links and a list of system ports, and only look paths up. The tests
// that open a port give it a map and a number first, and any buffer size as well, since openPort
// works from these; a pseudo-terminal plays the device at the far end. Failures come back as a
// Result, whose problem is turned into the operator's words for comparison.
class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void systemPortsInNumberOrder_data();
    void systemPortsInNumberOrder();
    void entryInProgramDirectoryOwnsItsNumber();
    void entryInTheUserFolderOwnsANumberTheProgramsFolderLeaves();
    void installedForEveryUserTheUsersEntriesWinOverTheSystemWideOnes();
    void opensAPtyAndCarriesEveryByteValue();
    void failedOpeningsSayWhyAndLeaveThePortClosed_data();
    void failedOpeningsSayWhyAndLeaveThePortClosed();
    void portHeldByAnotherOpenFails();
    void closeIsHarmlessWhenClosed();
    void sendRefusedWhenClosedOrTooLarge();
};

void TestSerialPort::systemPortsInNumberOrder_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("ordered");
    // Natural order compares the numbers as numbers: ttyUSB2 comes before ttyUSB10, which plain
    // text order would reverse. ttyS0 is missing from the result because the test names it as the
    // console.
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
    // The folder does not exist, so no COMn link can claim a number and the list alone decides:
    // its first port is COM1.
    const PortMap map("/nonexistent/", ordered);
    for (int n = 1; n <= ordered.size(); ++n)
        QCOMPARE(map.pathFor(n), ordered.at(n - 1));
    // Numbers start at 1. Both 0 and the first number past the list give an empty path instead of
    // a neighbouring port.
    QVERIFY(map.pathFor(ordered.size() + 1).isEmpty());
    QVERIFY(map.pathFor(0).isEmpty());
}

// A link replaces the system port at its own number and leaves COM1 as it was. COM2 would have
// been /dev/ttyUSB1 and becomes the pseudo-terminal.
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

void TestSerialPort::entryInTheUserFolderOwnsANumberTheProgramsFolderLeaves()
{
    QTemporaryDir dir;
    const QString programDir = dir.filePath("program/");
    const QString userDir = dir.filePath("user/");
    QVERIFY(QDir().mkpath(programDir) && QDir().mkpath(userDir));
    PtyPair programs;
    PtyPair users;
    QVERIFY(QFile::link(programs.slavePath(), programDir + "COM2"));
    QVERIFY(QFile::link(users.slavePath(), userDir + "COM2"));
    QVERIFY(QFile::link(users.slavePath(), userDir + "COM3"));
    QVERIFY(QFile::link(dir.filePath("gone"), userDir + "COM4"));
    // Four system ports, so each number has something to fall back on, and a link that loses its
    // number would show up as a ttyUSB path.
    const PortMap map(programDir, {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"}, userDir);

    QCOMPARE(map.pathFor(1), QString("/dev/ttyUSB0"));
    QCOMPARE(map.entryFolderFor(1), QString());
    QCOMPARE(map.pathFor(2), programs.slavePath()); // the entry beside the program wins
    QCOMPARE(map.entryFolderFor(2), programDir);
    QCOMPARE(map.pathFor(3), users.slavePath());
    QCOMPARE(map.entryFolderFor(3), userDir);
    QCOMPARE(map.pathFor(4), userDir + "COM4"); // dangling, and still the owner

    // Without a user folder nothing is looked for where the program happens to be started.
    const QString started = QDir::currentPath();
    // The working folder now holds a COM3 link. If an empty user folder were joined to the name,
    // the relative path "COM3" would find it and the result would not be /dev/ttyUSB2.
    QVERIFY(QDir::setCurrent(userDir));
    const PortMap withoutUser(programDir, {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"});
    const QString third = withoutUser.pathFor(3);
    // Restored before the comparison, because a failed check leaves the function and later tests
    // would start in a folder that has been deleted.
    QVERIFY(QDir::setCurrent(started));
    QCOMPARE(third, QString("/dev/ttyUSB2"));
}

void TestSerialPort::installedForEveryUserTheUsersEntriesWinOverTheSystemWideOnes()
{
    QTemporaryDir dir;
    const QString userDir = dir.filePath("user/");
    const QString etc = dir.filePath("etc/");
    const QString site = dir.filePath("site/");
    QVERIFY(QDir().mkpath(userDir) && QDir().mkpath(etc) && QDir().mkpath(site));
    PtyPair users;
    PtyPair roots;
    QVERIFY(QFile::link(users.slavePath(), userDir + "COM2"));
    QVERIFY(QFile::link(roots.slavePath(), etc + "COM2"));
    QVERIFY(QFile::link(roots.slavePath(), site + "COM3"));
    // The two COM3 links lead to different devices, so the path alone shows whether etc or site
    // was used.
    QVERIFY(QFile::link(users.slavePath(), etc + "COM3"));
    // Nothing may be taken from wherever the program happens to be started.
    const QString started = QDir::currentPath();
    // The program folder is empty in this map, and the working folder has a COM3 of its own
    // leading to the other device; a relative lookup would therefore be noticed.
    QVERIFY(QDir::setCurrent(site));
    const PortMap map(QString(), {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"}, userDir,
                      {etc, site});
    // The paths are read while the working folder is switched and compared after it is restored,
    // so a failing check cannot leave it changed.
    const QStringList paths{map.pathFor(1), map.pathFor(2), map.pathFor(3), map.pathFor(4)};
    QVERIFY(QDir::setCurrent(started));

    QCOMPARE(paths.at(0), QString("/dev/ttyUSB0"));
    QCOMPARE(paths.at(1), users.slavePath()); // the user's entry wins
    QCOMPARE(map.entryFolderFor(2), userDir);
    QCOMPARE(paths.at(2), users.slavePath()); // the first system-wide folder wins
    QCOMPARE(map.entryFolderFor(3), etc);
    QCOMPARE(paths.at(3), QString("/dev/ttyUSB3"));

    // The listing says where each number came from.
    QString listing;
    QTextStream out(&listing);
    // Each port gets a line of JSON, so index 1 is COM2. The closing quote in the patterns
    // matters: it keeps "system" from matching "system-wide".
    writePortListing(out, surveyPorts(map, {}), true);
    out.flush();
    const QStringList lines = listing.split('\n');
    QVERIFY(lines.at(1).contains(R"("from":"user")"));
    QVERIFY(lines.at(2).contains(R"("from":"system-wide")"));
    QVERIFY(lines.at(3).contains(R"("from":"system")"));
}

void TestSerialPort::opensAPtyAndCarriesEveryByteValue()
{
    PtyPair device;
    TApdComPort port;
    port.setPortMap(PortMap("/nonexistent/", {device.slavePath()}));
    port.setComNumber(1);
    QVERIFY(port.openPort().ok());
    QVERIFY(port.Open());
    QCOMPARE(port.devicePath(), device.slavePath());

    // All 256 values are sent both ways, because a line not set to raw would alter or swallow some
    // of them, such as carriage return, or 0x11 and 0x13 used for flow control.
    QByteArray all;
    for (int v = 0; v < 256; ++v)
        all.append(static_cast<char>(v));
    QVERIFY(port.PutString(all).ok());
    QTRY_COMPARE(device.received(), all);

    // The spy has to be in place before the device writes, or the first trigger could be missed.
    QSignalSpy triggers(&port, &TApdComPort::OnTrigger);
    device.write(all);
    QTRY_COMPARE(port.InBuffUsed(), 256);
    QCOMPARE(valueOf(port.GetBlock(256)), std::optional(all));
    QVERIFY(!triggers.isEmpty());
    QCOMPARE(triggers.first().at(1).value<quint16>(), TApdComPort::DataAvailableTrigger);
}

void TestSerialPort::failedOpeningsSayWhyAndLeaveThePortClosed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bufferFull");
    QTest::addColumn<QString>("words"); // worded for the operator, as the rest of the window
    QTest::newRow("missing device") << missingDevice("ttyUSB9") << 35748
                                    << QString("串口COM1（%1）打开失败：").arg(missingDevice("ttyUSB9"));
    QTest::newRow("no number") << "" << 35748 << "串口COM1不存在";
    QTest::newRow("line settings rejected") << "/dev/null" << 35748 << "串口COM1（/dev/null）打开失败：";
    // These two rows vary only BufferFull and leave InSize and BufferResume as the component sets
    // them. Changing those defaults can make the rows pass the check they are meant to fail.
    QTest::newRow("BufferFull above InSize") << "PTY" << 40961 << "串口缓冲区设置无效";
    QTest::newRow("BufferResume above BufferFull") << "PTY" << 10239 << "串口缓冲区设置无效";
}

void TestSerialPort::failedOpeningsSayWhyAndLeaveThePortClosed()
{
    QFETCH(QString, path);
    QFETCH(int, bufferFull);
    QFETCH(QString, words);
    PtyPair device;
    TApdComPort port;
    port.BufferFull = bufferFull;
    // The pseudo-terminal's path is known only while the test runs, so the rows say "PTY" and it
    // is filled in here.
    port.setPortMap(PortMap("/nonexistent/", {path == "PTY" ? device.slavePath() : path}));
    port.setComNumber(1);
    const Result<void, LinkProblem> opened = port.openPort();
    QVERIFY2(!opened.ok(), "the opening did not fail");
    const QString text = linkProblemText(opened.fault());
    QVERIFY2(text.startsWith(words), qPrintable(text));
    QVERIFY(!port.Open());
    QVERIFY(port.lastOpenFailure().has_value());
    QCOMPARE(port.lastOpenFailure()->port, 1);
    // An error code is noted even when the component refused the buffer sizes itself. The last
    // check then wants exactly one explanation, either the system's words or a refusal, and fails
    // when both or neither are there.
    QVERIFY(port.lastOpenFailure()->error != QSerialPort::NoError);
    // Why: the system's reason, or the component's own refusal when the system was not asked.
    QVERIFY(!port.lastOpenFailure()->errorString.isEmpty() != port.lastOpenFailure()->refusal.has_value());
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
    QVERIFY(holder.openPort().ok());
    QCOMPARE(second.openPort().fault().fault, LinkFault::OpenRefused);
    // The refused second opening must not disturb the port that already has the line.
    QVERIFY(holder.Open());
    QVERIFY(second.lastOpenFailure().has_value());
    QCOMPARE(second.lastOpenFailure()->path, device.slavePath());
    QCOMPARE(second.lastOpenFailure()->error, QSerialPort::PermissionError);
    holder.closePort();
    // Closing has to give up the claim on the device at once, so the same object that was refused
    // can open it now. Success also clears the failure it had noted.
    QVERIFY(second.openPort().ok());
    QVERIFY(second.Open());
    QVERIFY(!second.lastOpenFailure().has_value());
}

// No map or number has been set, so closing must not rely on an earlier opening.
void TestSerialPort::closeIsHarmlessWhenClosed()
{
    TApdComPort port;
    port.closePort();
    port.closePort();
    QVERIFY(!port.Open());
}

void TestSerialPort::sendRefusedWhenClosedOrTooLarge()
{
    PtyPair device;
    TApdComPort port;
    // Success gives an empty string and a refusal its words, so one comparison covers both
    // outcomes.
    const auto refusal = [&port](const QByteArray& bytes) {
        const Result<void, LinkProblem> sent = port.PutString(bytes);
        return sent.ok() ? QString() : linkProblemText(sent.fault());
    };
    QCOMPARE(refusal("x"), QString::fromUtf8("串口未打开"));
    port.setPortMap(PortMap("/nonexistent/", {device.slavePath()}));
    port.setComNumber(1);
    // Set before the opening. With 16 bytes of room, 17 are refused and 16 just fit.
    port.OutSize = 16;
    QVERIFY(port.openPort().ok());
    QCOMPARE(refusal(QByteArray(17, 'x')), QString::fromUtf8("串口发送缓冲区已满"));
    QCOMPARE(refusal(QByteArray(16, 'x')), QString());
    // Exactly 16 bytes arrive, which shows that the refused block was dropped whole and not sent
    // in part.
    QTRY_COMPARE(device.received(), QByteArray(16, 'x'));
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
