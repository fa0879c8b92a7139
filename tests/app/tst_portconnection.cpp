// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/apdcomport.h"
#include "link/portmap.h"
#include "link/writerconnection.h"
#include "system/testing/filenodes.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"
#include "tests/support/testfiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

using namespace Vorquell;

using namespace std::chrono_literals;

namespace {

// Drives the form's open, close and generate commands against pseudo-terminals that play the card
// writer, and checks panels, boxes, buttons, session and log afterwards. Most tests link COMn
// entries to a FakeWriter, pick a port or leave the list on the search, and click open; the click
// returns once the probe 02 has been judged, with a single 06 as the good answer. Unplugging the
// pty plays a lost device. The window hears of such a loss only while events run, so the tests
// wait for it with QTRY macros or settle. The writers' probe counts tell which ports were tried.
const QString OpenFailed = QString::fromUtf8("串口打开失败");
// The trailing space is part of the text: the boxes are compared exactly.
const QString CommError = QString::fromUtf8("串口通信错误 ");
const QString ErrorCaption = QString::fromUtf8("错误提示");
// For a port that was open and went away; OpenFailed is for one that never passed its probe.
const QString PortLost = QString::fromUtf8("串口已断开");

} // namespace

// Each test and each data row builds its own form and writers, so no open port, box or log line
// carries over to the next.
class TestPortConnection : public QObject
{
    Q_OBJECT

private slots:
    void searchSkipsMissingPortsAtOnce();
    void searchWaitsOutASilentPortBeforeTheDevice();
    void chosenPortWithWrongAnswerFailsAndClosesThePort_data();
    void chosenPortWithWrongAnswerFailsAndClosesThePort();
    void chosenPortThatCannotOpenFails();
    void searchWithoutAnswerFailsWithNoPortOpen();
    void closeClearsPanelsEvenWhenClosed();
    void commandsDuringAWaitAreDropped();
    void deviceUnpluggedWhileConnectedClosesThePort();
    void chosenWriterUnpluggedRightAfterAnsweringEndsInTheFailureReport_data();
    void chosenWriterUnpluggedRightAfterAnsweringEndsInTheFailureReport();
    void errorWhileProbingDuringSearchIsReportedAndFreesThePort_data();
    void errorWhileProbingDuringSearchIsReportedAndFreesThePort();
    void answerFromAWriterThatVanishesBeforeTheLookIsAFailedProbe_data();
    void answerFromAWriterThatVanishesBeforeTheLookIsAFailedProbe();
    void writerLostWhileIdleSaysWhyOnStandardErrorAndInTheTooltip();
    void generatePressedBeforeTheLossWasNoticedSaysThePortWasLost();
    void portAnotherProgramHoldsOpensWithAWarning();
    void userFoldersGiveThePortAndTakeTheLog();
};

void TestPortConnection::searchSkipsMissingPortsAtOnce()
{
    // COM1 and COM2 have no entry. No port is chosen, so the list stays on AUTO and the click
    // starts the search.
    FormFixture f;
    FakeWriter writer;
    f.attach(3, writer.slavePath());
    QElapsedTimer timer;
    timer.start();
    f.clickOpen();
    QVERIFY2(timer.elapsed() < 1500, "missing ports were not skipped at once");
    QCOMPARE(f.panel(1), QString::fromUtf8("打开串口COM3"));
    QVERIFY(f.form->property("PortReady").toBool());
    QVERIFY(control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
    QVERIFY(f.form->session().isOpen());
    QCOMPARE(f.form->session().portName(), QString("COM3"));
    // Finding the device must not move the operator's choice from the search to COM3.
    QCOMPARE(control<QComboBox>(f.form, "ComboBox_ComNum")->currentText(), QString(" AUTO "));
    QVERIFY(f.boxes->shown.isEmpty());
    // One probe and one answer: the ports passed over on the way to COM3 leave no line in the log.
    QCOMPARE(f.form->session().LogLines().size(), 2);
    QVERIFY(f.form->session().LogLines().at(0).endsWith(";Sendhex ; 02;"));
    QVERIFY(f.form->session().LogLines().at(1).endsWith(";Recevhex ; 06;"));

    // The open and close buttons are looked at only after pending events have run, while
    // Button_genMcard had to be enabled when the click returned.
    FormFixture::settle();
    QVERIFY(!control<QPushButton>(f.form, "Button1")->isEnabled());
    QVERIFY(control<QPushButton>(f.form, "Button2")->isEnabled());
}

void TestPortConnection::searchWaitsOutASilentPortBeforeTheDevice()
{
    FormFixture f;
    FakeWriter silent;
    // With no answer listed, the writer still counts the probe but stays silent.
    silent.probeAnswer.clear();
    FakeWriter writer;
    f.attach(1, silent.slavePath());
    f.attach(2, writer.slavePath());
    QElapsedTimer timer;
    timer.start();
    f.clickOpen();
    // A lower bound: the search may give up on COM1 only after the full wait, or a slow writer
    // would be missed.
    QVERIFY(timer.elapsed() >= FormFixture::QuickLimitMs);
    QCOMPARE(silent.probes, 1);
    QCOMPARE(f.panel(1), QString::fromUtf8("打开串口COM2"));
    // COM1 gives a sent line and no received one, COM2 gives both, which makes three.
    QCOMPARE(f.form->session().LogLines().size(), 3);
    QVERIFY(f.form->session().LogLines().at(0).endsWith(";Sendhex ; 02;"));
    QVERIFY(f.form->session().LogLines().at(1).endsWith(";Sendhex ; 02;"));
    QVERIFY(f.form->session().LogLines().at(2).endsWith(";Recevhex ; 06;"));
}

void TestPortConnection::chosenPortWithWrongAnswerFailsAndClosesThePort_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("NAK") << QByteArray::fromHex("15");
    // The answer has to be exactly one 06. Two of them arriving together begin with the right byte
    // and still fail the probe.
    QTest::newRow("two ACKs in one look") << QByteArray::fromHex("0606");
}

void TestPortConnection::chosenPortWithWrongAnswerFailsAndClosesThePort()
{
    QFETCH(QByteArray, answer);
    FormFixture f;
    FakeWriter writer;
    // Each entry is a delay in milliseconds and the bytes sent after it, here at once.
    writer.probeAnswer = {{0, answer}};
    f.attach(5, writer.slavePath());
    f.choosePort(5);
    f.clickOpen();
    QCOMPARE(f.panel(1), OpenFailed);
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).caption, ErrorCaption);
    QCOMPARE(f.boxes->shown.at(0).text, CommError);
    QCOMPARE(f.boxes->shown.at(0).icon, QMessageBox::Information);
    // The port did open, as the writer could answer, so the failed probe has to close it again.
    QVERIFY(!f.form->session().isOpen());
    QVERIFY(!f.form->property("PortReady").toBool());
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
}

void TestPortConnection::chosenPortThatCannotOpenFails()
{
    FormFixture f;
    f.attach(4, "/dev/null"); // opens as a file, refuses the line settings
    f.choosePort(4);
    f.clickOpen();
    // The second try starts from the state the first failure left, and must fail with a box of its
    // own.
    f.choosePort(6); // nothing at all
    f.clickOpen();
    QCOMPARE(f.panel(1), OpenFailed);
    QCOMPARE(f.boxes->shown.size(), 2);
    QVERIFY(!f.form->session().isOpen());
    // Neither port got as far as the probe, so nothing was sent that could be logged.
    QVERIFY(f.form->session().LogLines().isEmpty());
}

void TestPortConnection::searchWithoutAnswerFailsWithNoPortOpen()
{
    FormFixture f;
    FakeWriter wrong;
    wrong.probeAnswer = {{0, QByteArray::fromHex("15")}};
    f.attach(7, wrong.slavePath());
    // The search goes on to the last port.
    FakeWriter last;
    last.probeAnswer = {{0, QByteArray::fromHex("15")}};
    f.attach(12, last.slavePath());
    f.clickOpen();
    QCOMPARE(f.panel(1), OpenFailed);
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).text, CommError);
    QVERIFY(!f.form->session().isOpen());
    // A wrong answer on COM7 neither ends the search nor earns a second probe, and COM12 shows
    // that the range is searched to its end.
    QCOMPARE(wrong.probes, 1);
    QCOMPARE(last.probes, 1);
    QVERIFY(!f.form->property("PortReady").toBool());
}

void TestPortConnection::closeClearsPanelsEvenWhenClosed()
{
    FormFixture f;
    // Leftovers set by hand with no port open: closing has to clear them all the same, not return
    // early because there is nothing to close.
    control<TStatusBar>(f.form, "StatusBar1")->setPanelText(1, "x");
    control<TStatusBar>(f.form, "StatusBar1")->setPanelText(3, "y");
    control<QPushButton>(f.form, "Button_genMcard")->setEnabled(true);
    // Called on the form itself, so it runs whether or not Button2 is enabled.
    f.form->Action_CloseComExecute();
    QCOMPARE(f.panel(1), QString());
    QCOMPARE(f.panel(3), QString());
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
    QVERIFY(!f.form->session().isOpen());

    FakeWriter writer;
    f.attach(1, writer.slavePath());
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    // Lets the form enable Button2 first, as a click on a disabled button does nothing.
    FormFixture::settle();
    f.clickClose();
    QVERIFY(!f.form->property("PortReady").toBool());
    QVERIFY(!f.form->session().isOpen());
    QCOMPARE(f.panel(1), QString());
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
}

void TestPortConnection::commandsDuringAWaitAreDropped()
{
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
    FakeWriter writer;
    // The answer comes 300 ms after the probe, so the clicks at 100 ms fall inside the wait. This
    // is why the test takes the real limits.
    writer.probeAnswer = {{300, QByteArray::fromHex("06")}};
    f.attach(1, writer.slavePath());
    // Clicks arriving while the probe waits: a second open and a close.
    QTimer::singleShot(100, f.form.get(), [&f] {
        f.clickOpen();
        // Enabled by hand so that the click gets through to the close command. Were the button
        // merely disabled, the test would not show that the command itself is dropped.
        control<QAction>(f.form, "Action_CloseCom")->setEnabled(true);
        control<QPushButton>(f.form, "Button2")->setEnabled(true);
        f.clickClose();
    });
    f.clickOpen();
    // One probe means the second open was dropped; the port still being open below means the close
    // was dropped too.
    QCOMPARE(writer.probes, 1);
    QVERIFY(f.form->property("PortReady").toBool());
    QVERIFY(f.form->session().isOpen());
    QCOMPARE(f.panel(1), QString::fromUtf8("打开串口COM1"));
}

void TestPortConnection::deviceUnpluggedWhileConnectedClosesThePort()
{
    FormFixture f;
    FakeWriter writer;
    f.attach(2, writer.slavePath());
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    control<TStatusBar>(f.form, "StatusBar1")->setPanelText(3, "previous result");
    // Has to stand before the unplug. It also demands the warning: Qt Test fails a test whose
    // expected message never came.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("port closed after a device error"));
    writer.pty().unplug();
    // Nothing is closed at the unplug itself; this wait runs the events through which the form
    // hears of the loss.
    QTRY_VERIFY(!f.form->session().isOpen());
    QVERIFY(!f.form->property("PortReady").toBool());
    // The operator opened nothing now: the panel says the port was lost, the box once why and
    // what to do, and the last card's result stays.
    QCOMPARE(f.panel(1), PortLost);
    QCOMPARE(f.panel(3), QString("previous result"));
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
    // Gives a second box time to appear, so that the count of one below means the loss was told
    // once.
    FormFixture::settle(100);
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).caption, ErrorCaption);
    QCOMPARE(f.boxes->shown.at(0).text, CommError);
    QCOMPARE(f.boxes->shown.at(0).icon, QMessageBox::Information);
    const QString reason = f.boxes->shown.at(0).informativeText;
    QVERIFY2(reason.startsWith(QString::fromUtf8("串口COM2（%1）已断开").arg(writer.slavePath())) &&
                 reason.contains(QString::fromUtf8("打开端口")),
             qPrintable(reason));
    QCOMPARE(control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1), reason);
    // The buttons are back as before the open, so the operator can open the port again without
    // pressing close first.
    QVERIFY(control<QPushButton>(f.form, "Button1")->isEnabled());
    QVERIFY(!control<QPushButton>(f.form, "Button2")->isEnabled());
}

void TestPortConnection::chosenWriterUnpluggedRightAfterAnsweringEndsInTheFailureReport_data()
{
    QTest::addColumn<int>("vanishAfterMs");
    // Before the first look, about at it, and just after the probe was judged.
    for (int ms : {5, 18, 25, 40})
        QTest::addRow("gone %d ms after answering", ms) << ms;
}

void TestPortConnection::chosenWriterUnpluggedRightAfterAnsweringEndsInTheFailureReport()
{
    QFETCH(int, vanishAfterMs);
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
    FakeWriter vanishing;
    // The delay counts from the probe's arrival at the writer, not from the click, so the time the
    // form needs to open the port does not shift the rows. The timer is a precise one because the
    // rows lie only milliseconds apart.
    connect(&vanishing.pty(), &PtyPair::bytesReceived, &vanishing, [&vanishing, vanishAfterMs] {
        QTimer::singleShot(vanishAfterMs, Qt::PreciseTimer, &vanishing,
                           [&vanishing] { vanishing.pty().unplug(); });
    });
    f.attach(1, vanishing.slavePath());
    f.choosePort(1);
    FormFixture::settle();
    f.clickOpen();
    QCOMPARE(vanishing.probes, 1);
    // However the loss met the probe, the command ends as a failed opening, said once.
    QTRY_VERIFY(!f.form->session().isOpen());
    // A loss noticed late could still bring a second report; the box count below is taken after it
    // had time to.
    FormFixture::settle(100);
    QVERIFY(!f.form->property("PortReady").toBool());
    // Lost before its probe was judged the opening failed; lost after, the port opened was lost.
    QVERIFY2(f.panel(1) == OpenFailed || f.panel(1) == PortLost, qPrintable(f.panel(1)));
    QVERIFY(!control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1).isEmpty());
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).caption, ErrorCaption);
    QCOMPARE(f.boxes->shown.at(0).text, CommError);
    // Box and tooltip must give the same reason, whichever of the two endings was met.
    QCOMPARE(f.boxes->shown.at(0).informativeText,
             control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1));
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
}

void TestPortConnection::errorWhileProbingDuringSearchIsReportedAndFreesThePort_data()
{
    QTest::addColumn<bool>("becomesFile"); // a file takes the log folder's place
    QTest::newRow("the log folder vanishes") << false;
    QTest::newRow("the log folder becomes a file") << true;
}

void TestPortConnection::errorWhileProbingDuringSearchIsReportedAndFreesThePort()
{
    QFETCH(bool, becomesFile);
    // The marker has the log saved to a file; without saving there would be no error to meet
    // during the probe.
    FormFixture f(FormFixture::Marker::File);
    // The writers are system ports, as no COMn entry outlives the folder.
    FakeWriter writer;
    FakeWriter other;
    f.systemPorts = {writer.slavePath(), other.slavePath()};
    // The log's folder is gone, so the probe's log line cannot be saved. Root writes into
    // read-only folders, so the folder moves away.
    const QString home = f.dir.path();
    QVERIFY(QDir().rename(home, home + ".away"));
    if (becomesFile) {
        QFile file(home);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.clickOpen();
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).icon, QMessageBox::Critical);
    QVERIFY(f.boxes->shown.at(0).text.contains(f.form->session().LogFileName()));
    QCOMPARE(other.probes, 0); // the search ended there
    QVERIFY(!f.form->session().isOpen());
    QVERIFY(!f.form->property("PortReady").toBool());
    // The one line is the probe that was sent. Saving it failed, and the search stopped before an
    // answer was logged.
    QCOMPARE(f.form->session().LogLines().size(), 1); // kept for the next save

    // Nothing of the window holds the port any more: another program gets it.
    TApdComPort another;
    // Built on the same folder and system ports as the form's map, so number 1 leads to the writer
    // whose probe ended the search.
    another.setPortMap(PortMap(home + '/', f.systemPorts));
    QVERIFY(tryOpenPort(another, 1));

    // The folder goes back under its own name so that the fixture can remove it. A file standing
    // there has to go first, as it would block the rename.
    if (becomesFile)
        QVERIFY(QFile::remove(home));
    QVERIFY(QDir().rename(home + ".away", home));
}

void TestPortConnection::answerFromAWriterThatVanishesBeforeTheLookIsAFailedProbe_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("vanishAfterMs");
    QTest::newRow("chosen port, gone after 1 ms") << 1 << 1;
    QTest::newRow("chosen port, gone after 10 ms") << 1 << 10;
    QTest::newRow("search goes on, gone after 1 ms") << 0 << 1;
    QTest::newRow("search goes on, gone after 10 ms") << 0 << 10;
}

void TestPortConnection::answerFromAWriterThatVanishesBeforeTheLookIsAFailedProbe()
{
    QFETCH(int, choice);
    QFETCH(int, vanishAfterMs);
    // A first look later than the writer's own leaves room for a loaded machine to play the
    // loss before it; the race is the same.
    FormFixture f(FormFixture::Marker::None, {200ms, 1500ms});
    FakeWriter vanishing; // answers 06 at once, then is unplugged before the first look
    QElapsedTimer sinceClick;
    // Stays -1 until the probe reaches the writer; the check of the probe count below makes sure
    // that it was set before it is used.
    qint64 probedAtMs = -1;
    // The stopwatch is captured by reference and started only right before the click, so the time
    // noted is the probe's distance from the click.
    connect(&vanishing.pty(), &PtyPair::bytesReceived, &vanishing, [&, vanishAfterMs] {
        probedAtMs = sinceClick.elapsed();
        QTimer::singleShot(vanishAfterMs, Qt::PreciseTimer, &vanishing,
                           [&vanishing] { vanishing.pty().unplug(); });
    });
    FakeWriter writer;
    f.attach(1, vanishing.slavePath());
    f.attach(2, writer.slavePath());
    f.choosePort(choice);
    FormFixture::settle(); // the first paint is done before the probe's wait
    sinceClick.start();
    f.clickOpen();
    QCOMPARE(vanishing.probes, 1);
    // The loss has to come clearly before the first look at 200 ms, so 20 ms are kept as a margin.
    // A probe arriving after 175 ms and a loss 10 ms later make 185, and the row is skipped; with
    // a loss 1 ms later it is 176, and the row counts.
    if (probedAtMs + vanishAfterMs >= 180)
        QSKIP("the probe reached the writer too late to play a loss before the first look");

    // The same loss has two outcomes: a chosen port reports the failure and tries no other, while
    // the search takes it as one more port without a device and goes on to COM2.
    if (choice == 1) {
        QCOMPARE(f.panel(1), OpenFailed);
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(f.boxes->shown.at(0).caption, ErrorCaption);
        QCOMPARE(f.boxes->shown.at(0).text, CommError);
        QVERIFY(!f.form->property("PortReady").toBool());
        QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
        QCOMPARE(writer.probes, 0);
        // It answered, then the line went: no "06 instead of 06".
        const QString reason = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
        QVERIFY2(reason.contains(QString::fromUtf8("应答了 06，随后线路断开了")) &&
                     !reason.contains(QString::fromUtf8("而不是")),
                 qPrintable(reason));
    } else {
        QCOMPARE(f.panel(1), QString::fromUtf8("打开串口COM2"));
        QVERIFY(f.boxes->shown.isEmpty());
        QCOMPARE(writer.probes, 1);
        QVERIFY(f.form->property("PortReady").toBool());
        QCOMPARE(f.form->session().portName(), QString("COM2"));
        QVERIFY(f.form->session().isOpen());
    }
    FormFixture::settle();
    // Only the search rows end connected, so choice == 0 stands for an open port here.
    QCOMPARE(control<TRadioGroup>(f.form, "RadioGroup_cardnum")->isEnabled(), choice == 0);
}

void TestPortConnection::writerLostWhileIdleSaysWhyOnStandardErrorAndInTheTooltip()
{
    FormFixture f;
    // Held by pointer, as a second writer takes its place further down.
    auto writer = std::make_unique<FakeWriter>();
    f.attach(1, writer->slavePath());
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    const QString lost = QString::fromUtf8("串口COM1（%1）已断开").arg(writer->slavePath());
    // The path and the text are escaped to be matched literally. The warning must carry the whole
    // reason, not just its fixed beginning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("port closed after a device error: " +
                                                          QRegularExpression::escape(lost)));
    writer->pty().unplug();
    QTRY_VERIFY(!f.form->session().isOpen());
    const QString tip = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
    QVERIFY2(tip.startsWith(lost), qPrintable(tip));
    // Not a text left behind by an earlier refused ioctl or read.
    for (const char* stale : {"Inappropriate ioctl", "Resource temporarily unavailable", "No error"})
        QVERIFY2(!tip.contains(QLatin1String(stale)), qPrintable(tip));
    QCOMPARE(f.panel(1), PortLost);
    QCOMPARE(f.panel(3), QString());
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());

    writer = std::make_unique<FakeWriter>();
    // The old entry still leads to the pty that was unplugged, and a new link cannot take a name
    // already in use.
    QFile::remove(f.dir.filePath("COM1"));
    f.attach(1, writer->slavePath());
    FormFixture::settle();
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    // A successful open clears the reason of the earlier loss.
    QCOMPARE(control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1), QString());
}

// The writer went while the window was idle and the press came before the window heard of it:
// the write tells the loss, once, and nobody is told an opening failed.
void TestPortConnection::generatePressedBeforeTheLossWasNoticedSaysThePortWasLost()
{
    FormFixture f;
    FakeWriter writer;
    f.attach(1, writer.slavePath());
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    FormFixture::settle();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("port closed after a device error"));
    writer.pty().unplug();
    f.clickGenerate(); // no event has run since the unplug
    // Now the events do run and the form may hear of the loss a second time, from the port itself.
    // The box count shows that it is not told again.
    FormFixture::settle(100);
    QCOMPARE(f.boxes->shown.size(), 1);
    // The box speaks of the command the operator gave, the generating, and its informative text
    // names the lost port as the cause.
    QCOMPARE(f.boxes->shown.at(0).text, QString::fromUtf8("生成母卡执行失败"));
    QVERIFY2(f.boxes->shown.at(0).informativeText.startsWith(
                 QString::fromUtf8("串口COM1（%1）已断开").arg(writer.slavePath())),
             qPrintable(f.boxes->shown.at(0).informativeText));
    QCOMPARE(f.panel(1), PortLost);
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
}

// Another program with the line open may take the writer's answers: the port opens, as it always
// did, and panel 1 and its reason say who else holds it.
void TestPortConnection::portAnotherProgramHoldsOpensWithAWarning()
{
    FormFixture f;
    FakeWriter writer;
    f.attach(1, writer.slavePath());
    QProcess holder;
    // The shell opens the pty for reading and writing as descriptor 0, then exec puts sleep in its
    // place under the same pid. The path comes in as $0, so it needs no quoting of its own.
    holder.start("/bin/sh", {"-c", "exec sleep 60 <>\"$0\"", writer.slavePath()});
    QVERIFY(holder.waitForStarted());
    const QString fd = QStringLiteral("/proc/%1/fd/0").arg(holder.processId());
    // waitForStarted tells only that the shell was started. The test waits until the descriptor
    // leads to the pty and then until the process is called sleep; otherwise the port might be
    // opened too early, or the holder be found under the shell's name.
    QTRY_COMPARE(QFileInfo(fd).symLinkTarget(), writer.slavePath());
    const QString comm = QStringLiteral("/proc/%1/comm").arg(holder.processId());
    QTRY_VERIFY(readFile(comm).startsWith("sleep"));

    f.choosePort(1);
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    QVERIFY(control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
    QVERIFY(f.boxes->shown.isEmpty());
    // The port is ready as soon as the click returns, while the note about the other holder may
    // follow later, so it is waited for.
    QTRY_COMPARE(f.panel(1), QString::fromUtf8("打开串口COM1（被占用）"));
    const QString reason = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
    QVERIFY2(reason.startsWith(QString::fromUtf8("COM1（%1）已打开，但进程 sleep（pid %2）也打开着它")
                                   .arg(writer.slavePath())
                                   .arg(holder.processId())),
             qPrintable(reason));

    // With the holder gone, the same port opened again must show neither the mark in panel 1 nor
    // the reason. That nothing comes cannot be waited for with QTRY, hence the fixed wait below.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    FormFixture::settle();
    f.clickClose();
    QVERIFY(!f.form->property("PortReady").toBool());
    FormFixture::settle();
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    FormFixture::settle(300); // the survey's time to say anything
    QCOMPARE(f.panel(1), QString::fromUtf8("打开串口COM1"));
    QCOMPARE(control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1), QString());
}

// An installed program's folder holds nothing: the port's entry and the marker are the user's.
// The window takes them through its own port map, which the fixture would otherwise replace.
void TestPortConnection::userFoldersGiveThePortAndTakeTheLog()
{
    QTemporaryDir root;
    FakeWriter writer;
    FormEnvironment env;
    env.programDir = root.filePath("program/");
    // Only the config and state folders are given; the other two stay empty.
    env.userFolders = {root.filePath("config/Vorquell/"), root.filePath("state/Vorquell/"), {}, {}};
    // The state folder is left out on purpose: the form has to create it for its log, and its mode
    // is checked below.
    QVERIFY(QDir().mkpath(env.programDir) && QDir().mkpath(env.userFolders.config));
    QVERIFY(QFile::link(writer.slavePath(), env.userFolders.config + "COM2"));
    // An empty marker file is enough to turn the log on.
    writeFile(env.userFolders.config + "writelog.txt", {});
    // Shared with the form, so the test can still ask afterwards which boxes were shown.
    auto boxes = std::make_shared<RecordingBoxes>();
    env.messageBoxes = boxes;
    env.waitLimits = FormFixture::QuickLimits;
    TForm_Com form(env);
    form.show();

    // Index 0 is the search, so index n is COMn.
    control<QComboBox>(&form, "ComboBox_ComNum")->setCurrentIndex(2);
    QTest::mouseClick(control<QPushButton>(&form, "Button1"), Qt::LeftButton);

    QVERIFY(form.property("PortReady").toBool());
    QCOMPARE(form.session().devicePath(), writer.slavePath());
    QVERIFY(form.session().LogEnabled());
    QVERIFY2(form.session().LogFileName().startsWith(env.userFolders.state),
             qPrintable(form.session().LogFileName()));
    // The log's folder must be open to its owner alone.
    QCOMPARE(fileMode(env.userFolders.state), 0700);
    QCOMPARE(QString::fromLatin1(readFile(form.session().LogFileName())).count("\r\n"),
             2); // the probe and its answer
    // Neither the log nor anything else may be written next to the program.
    QVERIFY(QDir(env.programDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QVERIFY(boxes->shown.isEmpty());
}

QTEST_MAIN(TestPortConnection)
#include "tst_portconnection.moc"
