// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/aboutbox.h"
#include "app/windowlanguage.h"
#include "mastercard/profile.h"
#include "mastercard/profilefile.h"
#include "mastercard/usersettings.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace Vorquell;

namespace {

// A window connected to a fake writer on COM1, its record in the program folder when asked.
struct Connected
{
    explicit Connected(bool withRecord = false)
        : f(FormFixture::Marker::None, FormFixture::QuickLimits, withRecord ? recordPath() : QString())
    {
        f.attach(1, writer.slavePath());
        f.choosePort(1);
        f.clickOpen();
        FormFixture::settle();
    }

    QString recordPath() { return recordDir.filePath("issued.csv"); }

    QTemporaryDir recordDir;
    FakeWriter writer;
    FormFixture f;
};

AboutBox* pressF1(TForm_Com& form)
{
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return nullptr;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    return form.findChild<AboutBox*>();
}

} // namespace

// What this run has done and where it keeps things, shown without changing the start.
class TestRunState : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void startShowsNoneOfIt();
    void aboutTellsVersionLicenceAndWhereThingsAre_data();
    void aboutTellsVersionLicenceAndWhereThingsAre();
    void aboutIsInTheWindowsMenu();
    void loadedProfileNamesTheCaptionAndThePanelSaysSo();
    void savedProfileIsSaidInThePanel();
    void panelSaysWritingOnlyWhileTheCardIsOnTheWriter_data();
    void panelSaysWritingOnlyWhileTheCardIsOnTheWriter();
    void panelTooltipCountsTheCardsWrittenAndTheRecordsRows();
};

void TestRunState::cleanup()
{
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestRunState::startShowsNoneOfIt()
{
    FormFixture f;
    FormFixture::settle();
    QCOMPARE(f.form->windowTitle(), QString("VorquellV1.1"));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(i), QString());
    QCOMPARE(f.panel(3), QString());
}

void TestRunState::aboutTellsVersionLicenceAndWhereThingsAre_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("Chinese, no log, no record")
        << false << false << false
        << QStringList{"VorquellV1.1", "版本 1.1", "GPL-3.0-or-later", "未开启", "未使用"};
    QTest::newRow("English, log and record on")
        << true << true << true
        << QStringList{"VorquellV1.1", "version 1.1", "GPL-3.0-or-later", "Exchange log:"};
}

void TestRunState::aboutTellsVersionLicenceAndWhereThingsAre()
{
    QFETCH(bool, english);
    QFETCH(bool, logging);
    QFETCH(bool, withRecord);
    QFETCH(QStringList, says);
    QTemporaryDir recordDir;
    const QString record = withRecord ? recordDir.filePath("issued.csv") : QString();
    FormFixture f(logging ? FormFixture::Marker::File : FormFixture::Marker::None, FormFixture::QuickLimits,
                  record);
    if (english)
        applyWindowLanguage(WindowLanguage::English);
    AboutBox* about = pressF1(*f.form);
    QVERIFY(about);
    QTRY_VERIFY(about->isVisible());
    const QString text = about->text->text();
    for (const QString& part : says)
        QVERIFY2(text.contains(part), qPrintable(text));
    QVERIFY2(text.contains(f.form->session().LogFileName()), qPrintable(text));
    QVERIFY2(text.contains(userSettingsLocation()), qPrintable(text));
    if (withRecord)
        QVERIFY2(text.contains(record), qPrintable(text));
    // Read by keyboard: the text takes the focus, and Enter closes the box.
    QVERIFY(about->text->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(about->closeButton, Qt::Key_Return);
    QTRY_VERIFY(!f.form->findChild<AboutBox*>());
}

void TestRunState::aboutIsInTheWindowsMenu()
{
    FormFixture f;
    QAction* about = f.form->findChild<QAction*>("aboutAction");
    QVERIFY(about);
    // With the window's other commands, before the language submenu's separator.
    const QList<QAction*> actions = f.form->actions();
    QCOMPARE(actions.at(actions.size() - 3), about);
    QCOMPARE(about->text(), QString::fromUtf8("关于…"));
    QCOMPARE(about->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

void TestRunState::loadedProfileNamesTheCaptionAndThePanelSaysSo()
{
    FormFixture f;
    Profile profile;
    profile.name = QString::fromUtf8("北门");
    profile.configuration = f.form->readCardConfiguration();
    const QString path = f.dir.filePath("north.ini");
    QVERIFY(writeProfile(path, profile, false).ok());
    f.loadChoice = path;
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(f.form->windowTitle(), QString::fromUtf8("VorquellV1.1 - 北门"));
    QCOMPARE(f.panel(3), QString::fromUtf8("已载入配置 north.ini"));
    QVERIFY(f.boxes->shown.isEmpty());
    applyWindowLanguage(WindowLanguage::English);
    QTRY_COMPARE(f.panel(3), QString("Profile loaded: north.ini"));
}

void TestRunState::savedProfileIsSaidInThePanel()
{
    FormFixture f;
    f.saveChoice = {f.dir.filePath("door.ini"), false};
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(f.panel(3), QString::fromUtf8("已保存配置 door.ini"));
    QVERIFY(QFile::exists(f.dir.filePath("door.ini")));
    QVERIFY(f.boxes->shown.isEmpty());
    // Saving names no profile as loaded: the caption stays the program's.
    QCOMPARE(f.form->windowTitle(), QString("VorquellV1.1"));
}

void TestRunState::panelSaysWritingOnlyWhileTheCardIsOnTheWriter_data()
{
    using Pieces = QList<FakeWriter::Piece>;
    QTest::addColumn<Pieces>("probe");
    QTest::addColumn<bool>("writing"); // the frame goes out
    QTest::addColumn<QString>("after");
    QTest::newRow("written") << Pieces{{0, QByteArray::fromHex("06")}} << true
                             << QString::fromUtf8("生成母卡执行成功");
    // No frame goes out: the panel keeps what it showed.
    QTest::newRow("probe unanswered") << Pieces{} << false << QString::fromUtf8("已保存配置 door.ini");
}

void TestRunState::panelSaysWritingOnlyWhileTheCardIsOnTheWriter()
{
    QFETCH(QList<FakeWriter::Piece>, probe);
    QFETCH(bool, writing);
    QFETCH(QString, after);
    Connected c;
    c.f.saveChoice = {c.f.dir.filePath("door.ini"), false};
    control<QAction>(c.f.form, "saveProfileAction")->trigger();
    c.writer.probeAnswer = probe;
    c.writer.resultAnswer = {{150, QByteArray::fromHex("0200000003")}};
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != c.f.panel(3))
            seen << c.f.panel(3);
    });
    watch.start(5);
    c.f.clickGenerate();
    watch.stop();
    QCOMPARE(seen.contains(QString::fromUtf8("正在写卡…")), writing);
    QCOMPARE(c.f.panel(3), after);
}

void TestRunState::panelTooltipCountsTheCardsWrittenAndTheRecordsRows()
{
    Connected c(true);
    c.f.clickGenerate();
    QTRY_COMPARE(c.f.boxes->shown.size(), 1);
    QCOMPARE(control<TStatusBar>(c.f.form, "StatusBar1")->panelToolTip(3),
             QString::fromUtf8("本次运行写成的卡：1 张；发卡记录的行数：1"));
    c.writer.resultAnswer = {{0, QByteArray::fromHex("02FF000003")}}; // the writer failed this one
    c.f.clickGenerate();
    QTRY_COMPARE(c.f.boxes->shown.size(), 2);
    QCOMPARE(control<TStatusBar>(c.f.form, "StatusBar1")->panelToolTip(3),
             QString::fromUtf8("本次运行写成的卡：1 张；发卡记录的行数：2"));
    applyWindowLanguage(WindowLanguage::English);
    QTRY_COMPARE(control<TStatusBar>(c.f.form, "StatusBar1")->panelToolTip(3),
                 QString("Cards written in this run: 1; rows in the issuance record: 2"));
}

QTEST_MAIN(TestRunState)
#include "tst_runstate.moc"
