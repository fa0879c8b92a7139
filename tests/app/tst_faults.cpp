// SPDX-License-Identifier: GPL-3.0-or-later
// The faults an operator meets, played against the real window and a writer on a pty. Each
// ends with the window usable again and nothing lost.
#include "app/terminationsignals.h"
#include "system/shutdownrequest.h"
#include "system/testing/childprocess.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

using namespace Vorquell;

namespace {

const QString Failed = QString::fromUtf8("生成母卡执行失败");
const QString Succeeded = QString::fromUtf8("生成母卡执行成功");
const QString CommError = QString::fromUtf8("串口通信错误 ");
const QString Unknown = QString::fromUtf8("结果未知：写卡时串口断开，请检查这张卡");
const QString UnknownPanel = QString::fromUtf8("结果未知，请检查这张卡");
const QString PortLost = QString::fromUtf8("串口已断开");

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray joinedCrlf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toLatin1() + "\r\n";
    return bytes;
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private:
    // Points COM1 at a fresh writer and connects to it.
    static void plugIn(FormFixture& f, std::unique_ptr<FakeWriter>& writer)
    {
        writer = std::make_unique<FakeWriter>();
        QFile::remove(f.dir.filePath("COM1"));
        f.attach(1, writer->slavePath());
        f.choosePort(1);
        FormFixture::settle();
        f.clickOpen();
        FormFixture::settle();
    }

    // A write that must succeed: the window is usable.
    static void writeSucceeds(FormFixture& f)
    {
        f.boxes->shown.clear();
        f.clickGenerate();
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(f.boxes->shown.at(0).text, Succeeded);
        QCOMPARE(f.panel(3), Succeeded);
    }

private slots:
    void writerUnpluggedDuringEachWait_data();
    void writerUnpluggedDuringEachWait();
    void bytesArrivingWhileIdle();
    void floodDuringAWait();
    void portRejectingTheLineSettings();
    void portHeldByAnotherProgram();
    void logDirectoryGoneAndBack();
    void markerThatIsADirectory();
    void windowClosedDuringTheProbe();
    void windowClosedDuringTheWriteFinishesIt_data();
    void windowClosedDuringTheWriteFinishesIt();
};

// Before the frame nothing reached the card and panel 3 keeps the last card's result; once the
// frame is out the writer may have written the card, and the box and panel 3 say to check it.
void TestFaults::writerUnpluggedDuringEachWait_data()
{
    QTest::addColumn<int>("wait"); // 0 probe, 1 start byte, 2 result
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("panel");
    QTest::newRow("probe") << 0 << Failed << Succeeded;
    QTest::newRow("start byte") << 1 << Unknown << UnknownPanel;
    QTest::newRow("result") << 2 << Unknown << UnknownPanel;
}

void TestFaults::writerUnpluggedDuringEachWait()
{
    QFETCH(int, wait);
    QFETCH(QString, message);
    QFETCH(QString, panel);
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    QVERIFY(f.form->property("PortReady").toBool());
    writeSucceeds(f); // the last result, which a loss before the frame leaves in panel 3
    f.boxes->shown.clear();
    FakeWriter* w = writer.get();
    const QString lost = QString::fromUtf8("串口COM1（%1）已断开").arg(w->slavePath());
    auto unplugSoon = [w] {
        QTimer::singleShot(100, w, [w] { w->pty().unplug(); });
    };
    if (wait == 0) {
        w->probeAnswer.clear();
        connect(&w->pty(), &PtyPair::bytesReceived, w, unplugSoon);
    } else {
        (wait == 1 ? w->startAnswer : w->resultAnswer).clear();
        connect(w, &FakeWriter::frameTaken, w, unplugSoon);
        if (wait == 1)
            w->startAnswer.clear();
    }
    QElapsedTimer timer;
    timer.start();
    f.clickGenerate();
    QVERIFY2(timer.elapsed() < 1500, "the wait ran on after the writer was gone");
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).text, message);
    QVERIFY2(f.boxes->shown.at(0).informativeText.startsWith(lost),
             qPrintable(f.boxes->shown.at(0).informativeText));
    QCOMPARE(f.boxes->shown.at(0).resultPanel, panel);
    QCOMPARE(f.panel(3), panel);
    QCOMPARE(f.panel(1), PortLost);
    QVERIFY(!f.form->property("PortReady").toBool());
    QVERIFY(!control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
    QVERIFY(!f.form->session().isOpen());

    plugIn(f, writer);
    writeSucceeds(f);
}

void TestFaults::bytesArrivingWhileIdle()
{
    FormFixture f;
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writer->pty().write(QByteArray::fromHex("0615AA0302"));
    FormFixture::settle(50);
    // Nothing has been sent since the opening probe's answer.
    QCOMPARE(f.form->session().RecvBuffer(), QByteArray::fromHex("060615AA0302"));
    writeSucceeds(f);
}

void TestFaults::floodDuringAWait()
{
    FormFixture f;
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    // Noise with the start byte and then for most of the wait behind it: no exact start byte,
    // so the write fails at its limit.
    writer->startAnswer = {{0, QByteArray::fromHex("02") + QByteArray(1024, '\x55')}};
    for (int ms = 50; ms <= FormFixture::QuickLimitMs - 100; ms += 50)
        writer->startAnswer.append({ms, QByteArray(4096, '\x55')});
    QElapsedTimer timer;
    timer.start();
    f.clickGenerate();
    QVERIFY(timer.elapsed() >= FormFixture::QuickLimitMs);
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).text, Failed);
    QVERIFY(f.form->property("PortReady").toBool());
    writer->startAnswer = {{0, QByteArray::fromHex("02")}};
    writeSucceeds(f);
}

void TestFaults::portRejectingTheLineSettings()
{
    FormFixture f;
    f.attach(1, "/dev/null");
    f.choosePort(1);
    f.clickOpen();
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).text, CommError);
    QVERIFY(!f.form->session().isOpen());
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writeSucceeds(f);
}

void TestFaults::portHeldByAnotherProgram()
{
    FormFixture f;
    FakeWriter held;
    QSerialPort other(held.slavePath());
    QVERIFY(other.open(QIODevice::ReadWrite));
    f.attach(1, held.slavePath());
    FakeWriter free;
    f.attach(2, free.slavePath());
    f.choosePort(1);
    f.clickOpen();
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).text, CommError);
    QCOMPARE(held.probes, 0);
    // The search passes over it at once and finds the next writer.
    f.choosePort(0);
    f.clickOpen();
    QCOMPARE(f.panel(1), QString::fromUtf8("打开串口COM2"));
    other.close();
}

void TestFaults::logDirectoryGoneAndBack()
{
    FormFixture f(FormFixture::Marker::File);
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writeSucceeds(f);
    // The folder holding the log goes away, and the log with it (root ignores read-only folders,
    // so it moves; a log only moved would be followed where it went).
    const QString home = f.dir.path();
    QVERIFY(QDir().rename(home, home + ".away"));
    QVERIFY(QFile::remove(home + ".away/" + QFileInfo(f.form->session().LogFileName()).fileName()));
    f.boxes->shown.clear();
    f.clickGenerate();
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).icon, QMessageBox::Critical);
    QVERIFY(f.boxes->shown.at(0).text.contains(f.form->session().LogFileName()));
    QVERIFY(control<QPushButton>(f.form, "Button_genMcard")->isEnabled());
    FormFixture::settle(100); // the probe's late answer
    QVERIFY(QDir().rename(home + ".away", home));
    writeSucceeds(f);
    // Made anew, with the line that could not be saved and every one after it.
    QCOMPARE(fileBytes(f.form->session().LogFileName()), joinedCrlf(f.form->session().LogLines().mid(2 + 6)));
    QCOMPARE(f.form->session().LogLines().size(), 2 + 6 + 1 + 6);
}

void TestFaults::markerThatIsADirectory()
{
    FormFixture f(FormFixture::Marker::Directory);
    QVERIFY(!f.form->session().LogEnabled());
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writeSucceeds(f);
    QVERIFY(!QFile::exists(f.form->session().LogFileName()));
    QCOMPARE(f.form->session().LogLines().size(), 8);
}

void TestFaults::windowClosedDuringTheProbe()
{
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writer->probeAnswer.clear();
    QString hold = QStringLiteral("not asked");
    connect(&writer->pty(), &PtyPair::bytesReceived, f.form.get(), [&f, &hold] {
        hold = f.form->endOfSessionHold();
        f.form->close();
    });
    QElapsedTimer timer;
    timer.start();
    f.clickGenerate();
    // No card is on the writer yet: a logoff then is not put off.
    QCOMPARE(hold, QString());
    QVERIFY2(timer.elapsed() < 1500, "the wait did not end with the window");
    QVERIFY(writer->frames.isEmpty());
    QVERIFY(f.boxes->shown.isEmpty());
    QVERIFY(!f.form->isVisible());
}

void TestFaults::windowClosedDuringTheWriteFinishesIt_data()
{
    QTest::addColumn<int>("signalNumber"); // 0: the operator closes the window
    QTest::addColumn<int>("replyMs");      // -1: the writer stays silent
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("lastLogLine");
    QTest::newRow("closed, written") << 0 << 600 << "1,written,00"
                                     << ";Recevhex ; 02 00 00 00 03;";
    QTest::newRow("closed, no result") << 0 << -1 << "1,no-result,"
                                       << ";Sendhex ; 06;";
    QTest::newRow("SIGTERM, written") << int(SIGTERM) << 600 << "1,written,00"
                                      << ";Recevhex ; 02 00 00 00 03;";
    QTest::newRow("SIGINT, written") << int(SIGINT) << 600 << "1,written,00"
                                     << ";Recevhex ; 02 00 00 00 03;";
    QTest::newRow("SIGHUP, written") << int(SIGHUP) << 600 << "1,written,00"
                                     << ";Recevhex ; 02 00 00 00 03;";
}

// The frame is out, so the writer may be writing the card: the reply is waited for at the
// writer's own limits, logged and recorded, and only then does the window go.
void TestFaults::windowClosedDuringTheWriteFinishesIt()
{
    QFETCH(int, signalNumber);
    QFETCH(int, replyMs);
    QFETCH(QString, row);
    QFETCH(QString, lastLogLine);

    const QTemporaryDir records;
    const QString record = records.filePath("issued.csv");
    FormFixture f(FormFixture::Marker::File, FormFixture::RealLimits, record);
    const std::unique_ptr<ShutdownRequest> termination = closeOnTerminationSignals(*f.form);
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writer->resultAnswer.clear();
    if (replyMs >= 0)
        writer->resultAnswer = {{replyMs, QByteArray::fromHex("0200000003")}};
    QString hold;
    connect(writer.get(), &FakeWriter::frameTaken, f.form.get(), [&f, &hold, signalNumber] {
        hold = f.form->endOfSessionHold();
        if (signalNumber == 0)
            f.form->close();
        else
            raiseInThisProcess(signalNumber);
    });
    QElapsedTimer timer;
    timer.start();
    f.clickGenerate();
    QVERIFY2(timer.elapsed() >= (replyMs >= 0 ? replyMs : 1500), "the write was cut short");
    FormFixture::settle(); // the close that waited for the write
    // A logoff is put off while the card is on the writer, and no longer once it is done.
    QVERIFY(!hold.isEmpty());
    QCOMPARE(f.form->endOfSessionHold(), QString());

    QVERIFY(!f.form->isVisible());
    QVERIFY(f.boxes->shown.isEmpty());
    QCOMPARE(termination->signalNumber(), signalNumber);
    QVERIFY(!f.form->session().LogLines().isEmpty());
    QVERIFY2(f.form->session().LogLines().last().endsWith(lastLogLine),
             qPrintable(f.form->session().LogLines().last()));
    QCOMPARE(fileBytes(f.form->session().LogFileName()), joinedCrlf(f.form->session().LogLines()));
    const QStringList rows = QString::fromUtf8(fileBytes(record)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.at(1).startsWith(row + ','), qPrintable(rows.at(1)));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
