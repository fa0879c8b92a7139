// The faults an operator meets, played against the real window and a writer on a pty. Each
// ends with the window usable again and nothing lost.
#include "link/apdcomport.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSerialPort>
#include <memory>

using namespace Vorquell;

namespace {

const QString Failed = QString::fromUtf8("生成母卡执行失败");
const QString Succeeded = QString::fromUtf8("生成母卡执行成功");
const QString CommError = QString::fromUtf8("串口通信错误 ");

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
    void windowClosedDuringAWait();
};

void TestFaults::writerUnpluggedDuringEachWait_data()
{
    QTest::addColumn<int>("wait"); // 0 probe, 1 start byte, 2 result
    QTest::addColumn<QString>("panel");
    QTest::newRow("probe") << 0 << "";
    QTest::newRow("start byte") << 1 << "";
    QTest::newRow("result") << 2 << Failed;
}

void TestFaults::writerUnpluggedDuringEachWait()
{
    QFETCH(int, wait);
    QFETCH(QString, panel);
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    QVERIFY(f.form->PortReady);
    FakeWriter* w = writer.get();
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
    QVERIFY2(timer.elapsed() < 1400, "the wait ran on after the writer was gone");
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).text, Failed);
    QCOMPARE(f.boxes->shown.at(0).resultPanel, panel);
    QVERIFY(!f.form->PortReady);
    QVERIFY(!f.form->Button_genMcard->isEnabled());
    QVERIFY(!f.form->ApdComPort1->Open());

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
    QCOMPARE(f.form->RecvBuffer(), QByteArray::fromHex("060615AA0302"));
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
    QVERIFY(f.form->PortReady);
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
    QVERIFY(!f.form->ApdComPort1->Open());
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
    // The folder holding the log goes away (root ignores read-only folders, so it moves).
    const QString home = f.dir.path();
    QVERIFY(QDir().rename(home, home + ".away"));
    f.boxes->shown.clear();
    f.clickGenerate();
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.at(0).icon, QMessageBox::Critical);
    QVERIFY(f.boxes->shown.at(0).text.contains(f.form->LogFileName()));
    QVERIFY(f.form->Button_genMcard->isEnabled());
    FormFixture::settle(100); // the probe's late answer
    QVERIFY(QDir().rename(home + ".away", home));
    writeSucceeds(f);
    QCOMPARE(fileBytes(f.form->LogFileName()), joinedCrlf(f.form->LogLines()));
    QCOMPARE(f.form->LogLines().size(), 2 + 6 + 1 + 6);
}

void TestFaults::markerThatIsADirectory()
{
    FormFixture f(FormFixture::Marker::Directory);
    QVERIFY(!f.form->LogEnabled());
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writeSucceeds(f);
    QVERIFY(!QFile::exists(f.form->LogFileName()));
    QCOMPARE(f.form->LogLines().size(), 8);
}

void TestFaults::windowClosedDuringAWait()
{
    FormFixture f(FormFixture::Marker::None, FormFixture::RealLimits);
    std::unique_ptr<FakeWriter> writer;
    plugIn(f, writer);
    writer->startAnswer.clear();
    connect(writer.get(), &FakeWriter::frameTaken, f.form.get(), [&f] { f.form->close(); });
    QElapsedTimer timer;
    timer.start();
    f.clickGenerate();
    QVERIFY2(timer.elapsed() < 1000, "the wait did not end with the window");
    QVERIFY(f.boxes->shown.isEmpty());
    QVERIFY(!f.form->isVisible());
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
