// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lastchoices.h"
#include "mastercard/usersettings.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

using namespace Vorquell;

namespace {

// One start of the window over the same program and user folders, as the program makes it.
struct Start
{
    // Boxes come first because the environment needs them, and they get the raw form pointer once
    // the form exists, before it is shown. A test that starts twice must pass the same two folders
    // both times, or the second window has nothing to find.
    Start(const QTemporaryDir& programDir, const QTemporaryDir& userDir)
    {
        FormEnvironment environment;
        environment.programDir = programDir.path() + '/';
        environment.userFolders.config = userDir.path() + '/';
        // The lambda keeps its own copy of the path, since environment is a local that ends with
        // this constructor.
        environment.portMap = [programDir = environment.programDir] {
            return PortMap(programDir, {});
        };
        environment.messageBoxes = boxes;
        environment.waitLimits = FormFixture::QuickLimits;
        form = std::make_unique<TForm_Com>(environment);
        boxes->form = form.get();
        form->show();
    }

    QAction* restoreItem() const { return form->findChild<QAction*>(QStringLiteral("restoreChoicesAction")); }

    // Declared before form, so it is built first and outlives the form when a Start is destroyed.
    std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();
    std::unique_ptr<TForm_Com> form;
};

// Opens COM1 to a fake writer so the choices can be made as an operator makes them, then
// makes every choice other than the start's, the lock included, and types a key and password.
void chooseEverythingElse(TForm_Com& w, const QTemporaryDir& programDir, FakeWriter& writer)
{
    // The link stays in the program folder after this window is gone, so a later Start there finds
    // it too.
    QFile::link(writer.slavePath(), QDir(programDir.path()).filePath("COM1"));
    control<QComboBox>(&w, "ComboBox_ComNum")->setCurrentIndex(1);
    QTest::mouseClick(control<QPushButton>(&w, "Button1"), Qt::LeftButton);
    FormFixture::settle();
    QVERIFY(w.property("PortReady").toBool());
    clickItem(control<TRadioGroup>(&w, "RadioGroup_cardnum"), 1);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outmode"), 1);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_ABANum"), 2);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 1);
    control<QComboBox>(&w, "ComboBox_SectorNum")->setCurrentIndex(35);
    control<QComboBox>(&w, "ComboBox_BlockNum")->setCurrentIndex(12);
    control<QComboBox>(&w, "ComboBox_BlockEndAdr")->setCurrentIndex(3);
    // Clicks near the left edge, because QTest's default is the widget's centre, which can miss
    // the indicator and text of a wide radio button.
    QTest::mouseClick(control<QRadioButton>(&w, "RadioButton_OrderHigh"), Qt::LeftButton, {}, QPoint(6, 8));
    clickItem(control<TRadioGroup>(&w, "RadioGroup_KeyCheck"), 1);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_impluse"), 1);
    control<QComboBox>(&w, "ComboBox_implusewidth")->setCurrentIndex(19);
    control<QComboBox>(&w, "ComboBox_impluseinterval")->setCurrentIndex(49);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_KeySet"), 0);
    // The restore test searches the kept file for these two strings, so change them in both
    // places.
    control<QLineEdit>(&w, "Edit_KeyCheck")->setText("0123456789AB");
    control<QLineEdit>(&w, "Edit_KeySet")->setText("FEDCBA98");
    control<QCheckBox>(&w, "CheckBox_cardflagsave")->setChecked(true); // answered Yes by the recording boxes
    FormFixture::settle();
    // Checks that the lock held after the message box was answered and events settled.
    QVERIFY(control<QCheckBox>(&w, "CheckBox_cardflagsave")->isChecked());
}

} // namespace

// "启动时恢复上次的选择": off, the start is the window's own; on, the next start takes up the last
// run's choices, never its secrets nor its lock.
class TestLastChoices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void offTheNextStartIsTheWindowsOwn();
    void onTheNextStartTakesUpTheChoicesButNoSecretNorTheLock();
    void unreadableChoicesLeaveTheWindowsOwn();
};

// Qt Test runs this before each test function. The setting is written without naming a temporary
// folder, so a value left by one test could otherwise reach the next.
void TestLastChoices::init()
{
    (void)writeUserSetting(RestoreChoicesSetting, QString());
}

void TestLastChoices::offTheNextStartIsTheWindowsOwn()
{
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    FakeWriter writer;
    CardConfiguration startChoices;
    {
        // The inner scope destroys the first window before the next one starts.
        Start first(programDir, userDir);
        QVERIFY(!first.restoreItem()->isChecked());
        startChoices = first.form->readCardConfiguration();
        chooseEverythingElse(*first.form, programDir, writer);
        // Closed explicitly, as deleting a widget sends no close event.
        first.form->close();
    }
    QVERIFY(!QFile::exists(userDir.filePath("last-choices.ini")));
    Start next(programDir, userDir);
    QCOMPARE(next.form->readCardConfiguration(), startChoices);
    QCOMPARE(control<QComboBox>(next.form, "ComboBox_ComNum")->currentIndex(), 0);
}

void TestLastChoices::onTheNextStartTakesUpTheChoicesButNoSecretNorTheLock()
{
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    FakeWriter writer;
    CardConfiguration chosen;
    CardConfiguration startChoices;
    {
        Start first(programDir, userDir);
        // Read before anything is typed, because the expected key and password are taken from here
        // later.
        startChoices = first.form->readCardConfiguration();
        // Triggering toggles the item, so this turns it on only because init() cleared the
        // setting.
        first.restoreItem()->trigger(); // the menu's check item
        chooseEverythingElse(*first.form, programDir, writer);
        chosen = first.form->readCardConfiguration();
        first.form->close();
    }
    QFile kept(userDir.filePath("last-choices.ini"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray text = kept.readAll();
    // The file's text doubles as the failure message, showing what was kept.
    QVERIFY2(!text.contains("0123456789AB") && !text.contains("FEDCBA98"), text.constData());

    Start next(programDir, userDir);
    QVERIFY(next.restoreItem()->isChecked());
    // Starts from all that was chosen, then puts back the three fields that must not carry over:
    // locked goes from true to false, and key and password return to their start values.
    CardConfiguration expected = chosen;
    expected.locked = false;
    expected.cardKey = startChoices.cardKey;
    expected.password = startChoices.password;
    QCOMPARE(next.form->readCardConfiguration(), expected);
    QVERIFY(!control<QCheckBox>(next.form, "CheckBox_cardflagsave")->isChecked());
    QCOMPARE(control<QComboBox>(next.form, "ComboBox_ComNum")->currentIndex(), 1);
    // Nothing of a loaded profile: the caption and the panels are the window's own.
    QCOMPARE(next.form->windowTitle(), QString("VorquellV1.1"));
    QCOMPARE(control<TStatusBar>(next.form, "StatusBar1")->panelText(3), QString());
    // This Start has its own recorder, so the box answered in the first run is not counted here.
    QVERIFY(next.boxes->shown.isEmpty());
}

void TestLastChoices::unreadableChoicesLeaveTheWindowsOwn()
{
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QVERIFY(writeUserSetting(RestoreChoicesSetting, "true").ok());
    QFile kept(userDir.filePath("last-choices.ini"));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("[output]\nformat = wiegand99\n") > 0);
    // Flushes the buffered text to disk before the window reads it.
    kept.close();
    // Must precede the start that logs the warning. Qt Test also fails the test if no matching
    // message arrives, so the warning itself is required.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("last-choices.ini"));
    Start start(programDir, userDir);
    // The reference window runs with the setting still on but an empty user folder, leaving the
    // bad file as the only difference. Both temporaries last until the comparison ends.
    QCOMPARE(start.form->readCardConfiguration(),
             Start(programDir, QTemporaryDir()).form->readCardConfiguration());
}

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestLastChoices)
#include "tst_lastchoices.moc"
