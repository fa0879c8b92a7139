// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

using namespace Vorquell;

namespace {

// Drives the card-writing window through whole writes against a scripted writer on a
// pseudo-terminal and checks what the operator, the writer and the log are left with. A test
// builds a Connected, which opens port 1 and notes how long the log already is, then scripts the
// writer's answers and clicks generate. The click returns once the write is over, so the recorded
// message box, the result panel, the button, the log lines and the received frames can be compared
// straight away. Answers have to be scripted before the click, because they are played while it
// runs.
const QString Info = QString::fromUtf8("信息提示");
const QString Failed = QString::fromUtf8("生成母卡执行失败");
const QString Succeeded = QString::fromUtf8("生成母卡执行成功");
// The byte before the closing 03 is the XOR of all the bytes ahead of it, AA included, which gives
// FC here. An edit to this text needs that byte worked out again.
const QString DefaultFrame = "AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03";

// A window connected to a fake writer on COM1, ready to generate.
struct Connected
{
    explicit Connected(FormFixture::Marker marker = FormFixture::Marker::None,
                       Vorquell::WaitLimits limits = FormFixture::QuickLimits)
        : f(marker, limits)
    {
        f.attach(1, writer.slavePath());
        f.choosePort(1);
        f.clickOpen();
        FormFixture::settle();
        // Counted only once the opening has settled: an opening line logged after this point would
        // pass for one of the write's and upset the exact counts the tests compare.
        openingLines = f.form->session().LogLines().size();
    }

    // The log lines after the opening's.
    QStringList writeLines() const { return f.form->session().LogLines().mid(openingLines); }

    // With no box or with several, an empty Shown comes back instead of an index error, and the
    // caller's text comparison then fails. A test that clicks twice must clear the list in
    // between.
    RecordingBoxes::Shown onlyMessage() const
    {
        return f.boxes->shown.size() == 1 ? f.boxes->shown.at(0) : RecordingBoxes::Shown{};
    }

    // Declared before the form so that it is built first and destroyed last: the form holds the
    // port open on this writer's terminal.
    FakeWriter writer;
    FormFixture f;
    qsizetype openingLines = 0;
};

} // namespace

// Qt Test runs the private slots in turn and feeds outcomes() from outcomes_data(). Each test
// makes its own Connected, so no port, log or message carries over.
class TestWriteCard : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void defaultFrameGoesOutAndTheLogMasksItsSecrets();
    void lockedMode1AbaConfiguration();
    void rejectedInputLeavesThePreviousResult();
    void startByteWithAnExtraByteIsNoStartByte();
    void replyInTwoPiecesIsJudgedWhole();
    void writerUnpluggedDuringTheResultWait();
    void logFailureDuringTheWriteIsReported();
};

// A piece is a delay in milliseconds and the bytes sent after it; an empty list leaves that step
// unanswered. A full exchange logs six lines: 02 out, 06 in, the frame out, 02 in, 06 out, the
// reply in. The logLines column therefore tells how far a row's exchange got.
void TestWriteCard::outcomes_data()
{
    using Pieces = QList<FakeWriter::Piece>;
    QTest::addColumn<Pieces>("probe");
    QTest::addColumn<Pieces>("start");
    QTest::addColumn<Pieces>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("panel"); // "=" leaves the previous text
    // False only for the two rows that fail at the probe: their box appears while the generate
    // button is still disabled. Later failures show it with the button usable again.
    QTest::addColumn<bool>("enabledAtMessage");
    // Three answered waits of at least 20 ms each make the 60 of a complete exchange. Rows that
    // run into a silent step use the fixture's limit instead.
    QTest::addColumn<int>("minimumMs");
    QTest::addColumn<int>("logLines");

    const Pieces ok = {{0, QByteArray::fromHex("06")}};
    const Pieces start = {{0, QByteArray::fromHex("02")}};
    QTest::newRow("written") << ok << start << Pieces{{0, QByteArray::fromHex("0200000003")}} << Succeeded
                             << Succeeded << true << 60 << 6;
    QTest::newRow("write failed") << ok << start << Pieces{{0, QByteArray::fromHex("02FF000003")}} << Failed
                                  << Failed << true << 60 << 6;
    // The second byte decides: 00 is success, FF is failure, and another value such as 01 adds
    // "error" to the box while the panel keeps the plain failure text.
    QTest::newRow("unknown result") << ok << start << Pieces{{0, QByteArray::fromHex("0201000003")}}
                                    << QString::fromUtf8("生成母卡执行失败error") << Failed << true << 60
                                    << 6;
    const int limit = FormFixture::QuickLimitMs;
    QTest::newRow("probe unanswered")
        << Pieces{} << start << Pieces{} << Failed << "=" << false << limit << 1;
    QTest::newRow("probe answered NAK")
        << Pieces{{0, QByteArray::fromHex("15")}} << start << Pieces{} << Failed << "=" << false << 0 << 2;
    QTest::newRow("start byte too late")
        << ok << Pieces{{limit + 30, QByteArray::fromHex("02")}} << Pieces{} << Failed << "=" << true << limit
        << 4; // the late 02 comes inside the quiet wait and is logged
    QTest::newRow("start byte early is taken after 20 ms")
        << ok << Pieces{{5, QByteArray::fromHex("02")}} << Pieces{{0, QByteArray::fromHex("0200000003")}}
        << Succeeded << Succeeded << true << 60 << 6;
    // One byte short of a full reply, so the wait runs to its limit and the four bytes are not
    // logged: five lines, not six. The panel changes all the same, unlike after a missing start
    // byte.
    QTest::newRow("reply of four bytes") << ok << start << Pieces{{0, QByteArray::fromHex("02000000")}}
                                         << Failed << Failed << true << limit << 5;
}

void TestWriteCard::outcomes()
{
    using Pieces = QList<FakeWriter::Piece>;
    QFETCH(Pieces, probe);
    QFETCH(Pieces, start);
    QFETCH(Pieces, result);
    QFETCH(QString, message);
    QFETCH(QString, panel);
    QFETCH(bool, enabledAtMessage);
    QFETCH(int, minimumMs);
    QFETCH(int, logLines);

    Connected c;
    // A known text in the panel lets the "=" rows show that the write left it alone, rather than
    // cleared it or set it to the same failure text.
    control<TStatusBar>(c.f.form, "StatusBar1")->setPanelText(3, "previous");
    c.writer.probeAnswer = probe;
    c.writer.startAnswer = start;
    c.writer.resultAnswer = result;
    QElapsedTimer timer;
    timer.start();
    c.f.clickGenerate();
    QVERIFY(timer.elapsed() >= minimumMs);

    const RecordingBoxes::Shown shown = c.onlyMessage();
    QCOMPARE(shown.caption, Info);
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.icon, QMessageBox::Information);
    QCOMPARE(shown.generateEnabled, enabledAtMessage);
    QCOMPARE(shown.resultPanel, panel == "=" ? QString("previous") : panel);
    // Holds for every row, including those whose box appeared with the button still disabled.
    QVERIFY(control<QPushButton>(c.f.form, "Button_genMcard")->isEnabled());
    QCOMPARE(c.writeLines().size(), logLines);
}

void TestWriteCard::defaultFrameGoesOutAndTheLogMasksItsSecrets()
{
    Connected c(FormFixture::Marker::File);
    c.f.clickGenerate();
    QCOMPARE(c.onlyMessage().text, Succeeded);
    QCOMPARE(c.writer.frames.size(), 1);
    QCOMPARE(c.writer.frames.at(0), QByteArray::fromHex(DefaultFrame.toLatin1()));

    const QStringList log = c.writeLines();
    QCOMPARE(log.size(), 6);
    // The mask covers the six key bytes, the four password bytes and the check byte. The check
    // byte is an XOR over the other two, so printing it would give away something about them.
    const QStringList tails = {";Sendhex ; 02;",
                               ";Recevhex ; 06;",
                               ";Sendhex ; AA20150102000000************40002808AA********00**03;",
                               ";Recevhex ; 02;",
                               ";Sendhex ; 06;",
                               ";Recevhex ; 02 00 00 00 03;"};
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(log.at(i).endsWith(tails.at(i)), qPrintable(log.at(i)));
        QVERIFY(QTime::fromString(log.at(i).left(12), "HH:mm:ss zzz").isValid());
        if (i > 0)
            QVERIFY(log.at(i - 1).left(12) <= log.at(i).left(12));
    }
    // The file is read back as well, since the lines in memory do not prove what was saved.
    QFile file(c.f.form->session().LogFileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains("5D27A9C3E14B"));
    QVERIFY(!bytes.contains("6B1E4D92"));
    QVERIFY(bytes.endsWith(";Recevhex ; 02 00 00 00 03;\r\n"));
}

// Sets the controls away from their defaults and compares the whole frame. The key and password
// texts go in digit for digit, and the check byte follows the new contents: 77 here against FC in
// the default frame.
void TestWriteCard::lockedMode1AbaConfiguration()
{
    Connected c;
    TForm_Com& w = *c.f.form;
    control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1")->setItemIndex(1);
    control<TRadioGroup>(&w, "RadioGroup_outmode")->setItemIndex(1);
    control<TRadioGroup>(&w, "RadioGroup_ABANum")->setItemIndex(3);
    control<TRadioGroup>(&w, "RadioGroup_KeyCheck")->setItemIndex(1);
    control<QLineEdit>(&w, "Edit_KeyCheck")->setText("A0A1A2A3A4A5");
    control<QLineEdit>(&w, "Edit_KeySet")->setText("12345678");
    control<TRadioGroup>(&w, "RadioGroup_KeySet")->setItemIndex(0);
    control<QCheckBox>(&w, "CheckBox_cardflagsave")->setChecked(true);
    c.f.clickGenerate();
    QCOMPARE(c.onlyMessage().text, Succeeded);
    QCOMPARE(c.writer.frames.size(), 1);
    // Mode1, ABA 4H+2H->8D, sector 0 block 0, key B, range 0..4, low first, 40, 8, locked, password in force.
    QCOMPARE(c.writer.frames.at(0),
             QByteArray::fromHex("AA2015FE25000001A0A1A2A3A4A5400028085A12345678017703"));
}

void TestWriteCard::rejectedInputLeavesThePreviousResult()
{
    Connected c;
    c.f.clickGenerate();
    QCOMPARE(c.f.panel(3), Succeeded);
    // onlyMessage() needs exactly one box, so the first write's success has to go before the
    // second click.
    c.f.boxes->shown.clear();
    control<QLineEdit>(c.f.form, "Edit_KeySet")->setText("123");
    c.f.clickGenerate();
    const RecordingBoxes::Shown shown = c.onlyMessage();
    QCOMPARE(shown.text, QString::fromUtf8("密码错误"));
    QCOMPARE(shown.caption, Info);
    QVERIFY(shown.generateEnabled);
    QCOMPARE(c.f.panel(3), Succeeded);
    QCOMPARE(c.writer.probes, 2); // the opening's and the first write's
    QCOMPARE(c.writeLines().size(), 6);
}

// 0202 is not taken as a 02 with something after it: the write waits out its limit and the two
// bytes are not logged, which leaves three lines, the last of them the frame.
void TestWriteCard::startByteWithAnExtraByteIsNoStartByte()
{
    Connected c;
    c.writer.startAnswer = {{0, QByteArray::fromHex("0202")}};
    QElapsedTimer timer;
    timer.start();
    c.f.clickGenerate();
    QVERIFY(timer.elapsed() >= FormFixture::QuickLimitMs);
    QCOMPARE(c.onlyMessage().text, Failed);
    QCOMPARE(c.writeLines().size(), 3);
}

void TestWriteCard::replyInTwoPiecesIsJudgedWhole()
{
    Connected c;
    c.writer.resultAnswer = {{0, QByteArray::fromHex("02FF00")}, {100, QByteArray::fromHex("000003")}};
    c.f.clickGenerate();
    QCOMPARE(c.onlyMessage().text, Failed);
    QCOMPARE(c.f.panel(3), Failed);
    // The Failed text alone would also fit a reply that was given up after three bytes. This line
    // proves that the pieces, 100 ms apart, were joined before they were judged.
    QVERIFY(c.f.form->session().LogLines().last().endsWith(";Recevhex ; 02 FF 00 00 00 03;"));
}

void TestWriteCard::writerUnpluggedDuringTheResultWait()
{
    Connected c(FormFixture::Marker::None, FormFixture::RealLimits);
    // With no answer to the result step, only the lost port can end the wait early; the real,
    // longer limits make the difference measurable.
    c.writer.resultAnswer.clear();
    connect(&c.writer, &FakeWriter::frameTaken, &c.writer,
            [&c] { QTimer::singleShot(200, &c.writer, [&c] { c.writer.pty().unplug(); }); });
    QElapsedTimer timer;
    timer.start();
    c.f.clickGenerate();
    // Waiting out the start byte's limit would take 1.5 s after the frame; the loss came 200 ms in.
    QVERIFY2(timer.elapsed() < 1500, "the write waited out its limit on a lost port");
    // The frame was out: the writer may have written the card.
    const QString unknown = QString::fromUtf8("结果未知：写卡时串口断开，请检查这张卡");
    const RecordingBoxes::Shown shown = c.onlyMessage();
    QCOMPARE(shown.text, unknown);
    QCOMPARE(shown.resultPanel, QString::fromUtf8("结果未知，请检查这张卡"));
    QVERIFY(!control<QPushButton>(c.f.form, "Button_genMcard")->isEnabled());
    QVERIFY(!c.f.form->property("PortReady").toBool());
    QVERIFY(!c.f.form->session().isOpen());
    QCOMPARE(c.f.panel(1), QString::fromUtf8("串口已断开"));
}

void TestWriteCard::logFailureDuringTheWriteIsReported()
{
    Connected c(FormFixture::Marker::File);
    // The 50 ms leave time to put the folder in place before the next line, the received 02, is
    // saved.
    c.writer.startAnswer = {{50, QByteArray::fromHex("02")}};
    // The log file's place is taken after the frame went out.
    connect(&c.writer, &FakeWriter::frameTaken, &c.writer, [&c] {
        QFile::remove(c.f.form->session().LogFileName());
        QDir().mkdir(c.f.form->session().LogFileName());
    });
    c.f.clickGenerate();
    const RecordingBoxes::Shown shown = c.onlyMessage();
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QVERIFY(shown.text.contains(c.f.form->session().LogFileName()));
    QVERIFY(shown.generateEnabled);     // still connected, so usable again
    QCOMPARE(c.writeLines().size(), 6); // the writer may be writing the card: the write went on
    // Succeeds only on an empty folder that is still there, so it also shows that the log neither
    // replaced it nor put anything inside.
    QVERIFY(QDir().rmdir(c.f.form->session().LogFileName()));
}

// The form needs a QApplication, which this macro creates because the test uses widgets.
QTEST_MAIN(TestWriteCard)
#include "tst_writecard.moc"
