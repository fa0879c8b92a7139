// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowlanguage.h"
#include "mastercard/profile.h"
#include "system/testing/filenodes.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"
#include "tests/support/profilecases.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRadioButton>

using namespace Vorquell;

// Drives the real form against a fake writer to check that profiles load, save, fail and mask
// secrets as the window promises. Each test builds a Window, whose fixture holds the form, a
// scratch folder, the message boxes shown so far and the answers for the file choosers, while the
// writer keeps the frames it received. A test sets saveChoice or loadChoice first, then runs the
// command, because the command takes its answer from there. Results are read back from the
// widgets, the recorded boxes, the files on disk or the bytes of a frame, and a frame needs the
// port opened beforehand.
Q_DECLARE_METATYPE(Vorquell::WindowLanguage)

namespace {

// A window with a fake writer ready on COM1; the port is opened when the test says so.
struct Window
{
    // The fake device has to be attached as COM1 before open() chooses port 1. Loading a profile
    // needs no open port, so tests can check the form in its closed state first.
    Window() { f.attach(1, writer.slavePath()); }

    void open()
    {
        f.choosePort(1);
        f.clickOpen();
        FormFixture::settle();
    }

    // Returns the frame this click sent, or an empty array when the click sent none. Comparing the
    // count before and after keeps an earlier frame from passing as the new one: with one frame
    // before and still one after, the result is empty, not frame one.
    QByteArray generate()
    {
        const int before = writer.frames.size();
        f.clickGenerate();
        return writer.frames.size() > before ? writer.frames.last() : QByteArray();
    }

    // One text for the form's choices, so two windows can be compared in a single step. The
    // profile name is left empty so that it cannot make them differ.
    QByteArray everyChoice() const { return profileText(f.form->currentProfile(QString()), true); }

    // Declared before the fixture, so it is built first and destroyed last: the form never
    // outlives the device it is connected to.
    FakeWriter writer;
    FormFixture f;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay in step.
class TestFormProfile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void startedWithAProfileShowsItAndWritesItsFrame_data();
    void startedWithAProfileShowsItAndWritesItsFrame();
    void badProfileShowsItsErrorAndTheDefaults_data();
    void badProfileShowsItsErrorAndTheDefaults();
    void savedThenLoadedGivesTheSameFrame_data();
    void savedThenLoadedGivesTheSameFrame();
    void profileCommandsDoNotStartDuringAWait();
    void freeAreaOffersProfilesAndLanguage();
    void savingOverALinkIsRefused_data();
    void savingOverALinkIsRefused();
    void loadedSecretsStayMaskedUntilTyped_data();
    void loadedSecretsStayMaskedUntilTyped();
    void fileFailuresNameWhatIsWrongAndWhatToDo_data();
    void fileFailuresNameWhatIsWrongAndWhatToDo();
};

// Qt Test calls this after each test function and each data row, also after a failed one. The
// language is set for the whole program, so a row that ended in English would otherwise change the
// texts the next test expects.
void TestFormProfile::cleanup()
{
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestFormProfile::startedWithAProfileShowsItAndWritesItsFrame_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("secrets"); // a separate file when not empty
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("shown"); // card, sector, sector entries, block, block entries, width, lock

    // Keyed by the case name, which must match the shared case exactly. In the first entry, sector
    // 35 of an S70 is one of the 40 sectors 0..39 and lies in the upper part where a sector has 16
    // blocks, hence "40" and "16".
    const QMap<QString, QStringList> shown{
        {"block of a large S70 sector, ABA, custom pulses, locked, own secrets",
         {"S70", "35", "40", "12", "16", "20", "locked"}},
        {"serial number, Wiegand 42, start secrets", {"S50", "0", "16", "0", "4", "8", "open"}},
        {"small sector with a separate secrets file", {"S50", "7", "16", "3", "4", "8", "open"}},
    };
    // A case without an entry in the map gets an empty list, and the test then skips the
    // comparison of the controls but still checks the frame.
    for (const ProfileCase& c : profileCases())
        QTest::newRow(c.name) << c.profile << c.secrets << c.frame << shown.value(c.name);
}

void TestFormProfile::startedWithAProfileShowsItAndWritesItsFrame()
{
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, secrets);
    QFETCH(QString, frame);
    QFETCH(QStringList, shown);

    Window w;
    // Owner-only, because a profile holding secrets is refused when others may read it, as the
    // 0640 rows of the bad profile test show.
    const QString path = writeFile(w.f.dir.filePath("site.ini"), profile, 0600);
    // An empty path stands for no separate secrets file.
    const QString secretsPath =
        secrets.isEmpty() ? QString() : writeFile(w.f.dir.filePath("keys"), secrets, 0600);
    TForm_Com& form = *w.f.form;
    form.loadStartProfile(path, secretsPath);
    FormFixture::settle();

    QVERIFY(w.f.boxes->shown.isEmpty());
    // Same order as the shown column, since the lists are compared item by item. The two counts
    // check that the lists were refilled for the loaded card and sector, not just that the right
    // entry is selected.
    const QStringList seen{control<TRadioGroup>(&form, "RadioGroup_cardnum")
                               ->Items()
                               .value(control<TRadioGroup>(&form, "RadioGroup_cardnum")->ItemIndex()),
                           control<QComboBox>(&form, "ComboBox_SectorNum")->currentText(),
                           QString::number(control<QComboBox>(&form, "ComboBox_SectorNum")->count()),
                           control<QComboBox>(&form, "ComboBox_BlockNum")->currentText(),
                           QString::number(control<QComboBox>(&form, "ComboBox_BlockNum")->count()),
                           control<QComboBox>(&form, "ComboBox_implusewidth")->currentText(),
                           control<QCheckBox>(&form, "CheckBox_cardflagsave")->isChecked() ? "locked"
                                                                                           : "open"};
    if (!shown.isEmpty())
        QCOMPARE(seen, shown);
    // Otherwise the start state: nothing to choose until a port is open.
    QVERIFY(!control<QPushButton>(&form, "Button_genMcard")->isEnabled());
    QVERIFY(!control<TRadioGroup>(&form, "RadioGroup_cardnum")->isEnabled());
    QVERIFY(!control<QLineEdit>(&form, "Edit_KeySet")->isEnabled());

    // Opened only after the profile is loaded, so the frame below also proves that opening the
    // port does not put the start choices back.
    w.open();
    QVERIFY(form.property("PortReady").toBool());
    QCOMPARE(w.generate().toHex().toUpper(), frame.toLatin1());
    // The lock came from the profile: no confirmation at start, nor when the rules run later.
    QVERIFY(w.f.boxes->confirmations.isEmpty());
}

// The profile's words are the tools' English; the Chinese window says them in Chinese.
void TestFormProfile::badProfileShowsItsErrorAndTheDefaults_data()
{
    QTest::addColumn<QByteArray>("profile");
    // The file's permissions, or -1 to make a folder of that name instead of a file.
    QTest::addColumn<int>("mode");
    QTest::addColumn<WindowLanguage>("language");
    QTest::addColumn<QString>("error"); // after the file name

    // No card is named here, so the sector is judged against the default S50, whose sectors end at
    // 15.
    const QByteArray sector("[output]\nformat=aba-6h8d\n[data]\nsource=block\nsector=20\n");
    // The mode decides this case: 0640 gives the group read access, which is refused for a file
    // with [secrets]. The password is also searched for in the message later.
    const QByteArray secrets("[output]\nformat=wiegand34\n[secrets]\npassword=13572468\n");
    const QByteArray format("[output]\nformat=wiegand99\n");
    QTest::newRow("sector the card does not have")
        << sector << 0644 << WindowLanguage::Chinese
        << QString::fromUtf8("：[data] sector：20 不是 S50 卡的扇区（0..15）");
    QTest::newRow("sector the card does not have, English")
        << sector << 0644 << WindowLanguage::English
        << ": [data] sector: 20 is not a sector of an S50 card (0..15)";
    QTest::newRow("secrets others may read")
        << secrets << 0640 << WindowLanguage::Chinese
        << QString::fromUtf8(
               "：含有 [secrets]，但其权限（mode 0640）允许他人读取或修改；请设为仅属主可用：chmod 600 ");
    QTest::newRow("secrets others may read, English")
        << secrets << 0640 << WindowLanguage::English
        << ": holds [secrets] but its mode 0640 lets others read or change it; make it owner-only: chmod "
           "600 ";
    // The expected text is only the start of the message and stops after the first format offered,
    // so the rest of that list is not checked here.
    QTest::newRow("a format that is none")
        << format << 0644 << WindowLanguage::Chinese
        << QString::fromUtf8("：[output] format：所给的值 不是 wiegand26|");
    QTest::newRow("a directory") << QByteArray() << -1 << WindowLanguage::Chinese
                                 << QString::fromUtf8(" 是一个文件夹，不是配置文件。");
}

// A failed load must show exactly one error and leave the choices as a window that loaded nothing
// has them.
void TestFormProfile::badProfileShowsItsErrorAndTheDefaults()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, mode);
    QFETCH(WindowLanguage, language);
    QFETCH(QString, error);
    applyWindowLanguage(language); // as the program does at start

    // Never loads a profile; it supplies the default choices that the other window is compared
    // with at the end.
    Window fresh;
    Window w;
    QString path = w.f.dir.filePath("site.ini");
    if (mode < 0)
        QVERIFY(QDir(w.f.dir.path()).mkdir("site.ini"));
    else
        writeFile(w.f.dir.filePath("site.ini"), profile, mode_t(mode));
    w.f.form->loadStartProfile(path, QString());

    QCOMPARE(w.f.boxes->shown.size(), 1);
    // Looked up in the form's own translation context, so the same check fits the Chinese and the
    // English rows.
    QCOMPARE(w.f.boxes->shown[0].caption, QCoreApplication::translate("Vorquell::TForm_Com", "错误提示"));
    const QString loadFailed = QCoreApplication::translate("Vorquell::TForm_Com", "载入配置失败：");
    // Only the start is compared, since some messages go on after the part given in the table,
    // such as the file name after "chmod 600".
    QVERIFY2(w.f.boxes->shown[0].text.startsWith(loadFailed + '\n' + path + error),
             qPrintable(w.f.boxes->shown[0].text));
    // An error about a file with secrets must not repeat the password on the screen.
    QVERIFY(!w.f.boxes->shown[0].text.contains("13572468"));
    QCOMPARE(w.everyChoice(), fresh.everyChoice());
}

void TestFormProfile::savedThenLoadedGivesTheSameFrame_data()
{
    QTest::addColumn<bool>("withSecrets");

    QTest::newRow("with the typed key and password, owner-only") << true;
    QTest::newRow("without secrets, the start values come back") << false;
}

// Takes a frame from hand-made choices as the reference, saves them, changes some, loads the file
// and expects the same frame again. Comparing frames covers what reaches the writer, not just what
// the controls show.
void TestFormProfile::savedThenLoadedGivesTheSameFrame()
{
    QFETCH(bool, withSecrets);

    Window w;
    w.open();
    TForm_Com& form = *w.f.form;
    // Qt delivers shortcuts and typed keys as for a user only in an active window; without this
    // wait Ctrl+S below could go nowhere.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The operator's clicks: S70, sector 33 (sixteen blocks), block 9, Mode1, ABA 8H->10D, pulse 30.
    clickItem(control<TRadioGroup>(&form, "RadioGroup_cardnum"), 1);
    clickItem(control<TRadioGroup>(&form, "RadioGroup_outdatamode0_1"), 1);
    clickItem(control<TRadioGroup>(&form, "RadioGroup_outmode"), 1);
    clickItem(control<TRadioGroup>(&form, "RadioGroup_ABANum"), 2);
    clickItem(control<TRadioGroup>(&form, "RadioGroup_impluse"), 1);
    // The order matters: sector 33 exists only once S70 is chosen, and block 9 only once a sector
    // with sixteen blocks is.
    pickWithKeys(control<QComboBox>(&form, "ComboBox_SectorNum"), 33);
    pickWithKeys(control<QComboBox>(&form, "ComboBox_BlockNum"), 9);
    // The number is the position in the list, which starts at width 1, so position 29 is width 30.
    pickWithKeys(control<QComboBox>(&form, "ComboBox_implusewidth"), 29);
    // Aims at the round indicator. A radio button reacts only on its indicator and text, so a
    // click in the middle of a wide one can miss.
    QTest::mouseClick(control<QRadioButton>(&form, "RadioButton_OrderHigh"), Qt::LeftButton, {},
                      QPoint(6, 8));
    if (withSecrets) {
        // Cleared first, because typed keys are added to the text already in the box.
        control<QLineEdit>(&form, "Edit_KeyCheck")->clear();
        QTest::keyClicks(control<QLineEdit>(&form, "Edit_KeyCheck"), "a1b2c3d4e5f6");
        control<QLineEdit>(&form, "Edit_KeySet")->clear();
        QTest::keyClicks(control<QLineEdit>(&form, "Edit_KeySet"), "13572468");
    }
    FormFixture::settle();
    const QByteArray chosen = w.generate();
    // Sector 33 is 0x21. The block counts from the start of the card: 32 sectors of 4 blocks make
    // 128, sector 32 adds 16, and block 9 gives 153, which is 0x99.
    QCOMPARE(chosen.mid(3, 4).toHex(), QByteArray("fe082199")); // Mode1, 8H->10D, sector 33, block 153
    // The pulse width 30 as one byte.
    QCOMPARE(chosen.mid(17, 1).toHex(), QByteArray("1e"));

    const QString path = w.f.dir.filePath("north gate.ini");
    w.f.saveChoice = {path, withSecrets};
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    // Counts how often a file was asked for: one for this save, two after the load below.
    QCOMPARE(w.f.profileChoices, 1);
    QCOMPARE(w.f.boxes->shown.size(), 1); // the write's own message only
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The name in the profile is taken from the file name without its ending.
    QVERIFY(text.startsWith("[profile]\nname=\"north gate\"\n"));
    QCOMPARE(text.contains("[secrets]"), withSecrets);
    if (withSecrets)
        QCOMPARE(fileMode(path), 0600);

    // Back to other choices, then the saved ones again.
    clickItem(control<TRadioGroup>(&form, "RadioGroup_cardnum"), 0);
    clickItem(control<TRadioGroup>(&form, "RadioGroup_outdatamode0_1"), 0);
    // A password unlike both the saved and the start one, so the load has to replace it in either
    // row. Without secrets in the file, only a return to the start value can give the same frame.
    control<QLineEdit>(&form, "Edit_KeySet")->clear();
    QTest::keyClicks(control<QLineEdit>(&form, "Edit_KeySet"), "FFFFFFFF");
    FormFixture::settle();
    w.f.loadChoice = path;
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.f.profileChoices, 2);
    FormFixture::settle();
    // An S50 sector has 4 blocks, so 16 shows that the load refilled the block list for sector 33
    // before choosing the block.
    QCOMPARE(control<QComboBox>(&form, "ComboBox_BlockNum")->count(), 16);
    QCOMPARE(w.generate().toHex(), chosen.toHex());
}

// The generate call handles events while it waits for the writer, so a user could reach the
// profile commands in the middle of a write. They must neither be offered nor run then.
void TestFormProfile::profileCommandsDoNotStartDuringAWait()
{
    Window w;
    w.open();
    w.writer.probeAnswer = {}; // the write waits out its 1.5 s for the probe
    QVERIFY(QTest::qWaitForWindowActive(w.f.form.get()));
    w.f.saveChoice = {w.f.dir.filePath("during.ini"), false};
    w.f.loadChoice = w.f.dir.filePath("during.ini");
    // Both flags start at the value that fails the test, so a timer that never fires during the
    // wait cannot pass unnoticed.
    bool waiting = false;
    bool offered = true;
    // Fires 200 ms into the 1.5 s wait, while generate() below has not returned yet. The results
    // are kept in variables because a failed QVERIFY inside the lambda would only leave the
    // lambda.
    QTimer::singleShot(200, [&] {
        waiting = w.f.form->session().isBusy();
        offered = control<QAction>(w.f.form, "saveProfileAction")->isEnabled() ||
                  control<QAction>(w.f.form, "loadProfileAction")->isEnabled();
        // Tries the shortcut and then the actions directly; a disabled QAction ignores trigger(),
        // so no file may be asked for by either way.
        QTest::keyClick(w.f.form.get(), Qt::Key_S, Qt::ControlModifier);
        control<QAction>(w.f.form, "saveProfileAction")->trigger();
        control<QAction>(w.f.form, "loadProfileAction")->trigger();
    });
    w.generate();
    QVERIFY(waiting);
    QVERIFY(!offered);
    QCOMPARE(w.f.profileChoices, 0);
    QVERIFY(!QFile::exists(w.f.dir.filePath("during.ini")));

    // Once the wait is over they are offered and work again.
    QVERIFY(control<QAction>(w.f.form, "saveProfileAction")->isEnabled());
    QVERIFY(control<QAction>(w.f.form, "loadProfileAction")->isEnabled());
    control<QAction>(w.f.form, "saveProfileAction")->trigger();
    QCOMPARE(w.f.profileChoices, 1);
}

void TestFormProfile::freeAreaOffersProfilesAndLanguage()
{
    Window w;
    QStringList offered;
    // Has to be set up before the event is sent, because the menu keeps sendEvent() from returning
    // until it closes. If no menu opens, the list stays empty and the comparison fails.
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // A separator is an action too, with an empty text, which is why the expected list
            // holds an empty string before the language entry.
            for (QAction* action : menu->actions())
                offered << action->text();
            // Without this the menu would stay open and the test would hang.
            menu->close();
        }
    });
    // A spot of the configuration panel with no control on it.
    QWidget* panel = control<QFrame>(w.f.form, "Panel6");
    const QPoint spot(4, 4);
    // Makes sure the spot is free, as a control there would get a real click in place of the
    // panel.
    QVERIFY(panel->childAt(spot) == nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, spot, panel->mapToGlobal(spot));
    QApplication::sendEvent(panel, &event);
    // The preview, the diagnosis commands, the choice to restore the last choices and the About
    // box follow the profile entries; after a separator, the language submenu.
    QCOMPARE(offered,
             (QStringList{QString::fromUtf8("保存配置…"), QString::fromUtf8("载入配置…"),
                          QString::fromUtf8("读头输出预览…"), QString::fromUtf8("端口诊断…"),
                          QString::fromUtf8("发卡记录…"), QString::fromUtf8("启动时恢复上次的选择"),
                          QString::fromUtf8("关于…"), QString(), QString::fromUtf8("界面语言 / &Language")}));
}

void TestFormProfile::savingOverALinkIsRefused_data()
{
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("link to a file of someone's") << true;
    QTest::newRow("dangling link") << false;
}

// Saving must not write through a symbolic link, whether or not its target exists.
void TestFormProfile::savingOverALinkIsRefused()
{
    QFETCH(bool, targetExists);

    Window w;
    w.open();
    const QString victim = w.f.dir.filePath("victim.txt");
    if (targetExists)
        writeFile(victim, "kept\n", 0644);
    const QString link = w.f.dir.filePath("link.ini");
    QVERIFY(QFile::link(victim, link));

    w.f.saveChoice = {link, true};
    control<QAction>(w.f.form, "saveProfileAction")->trigger();

    QCOMPARE(w.f.boxes->shown.size(), 1);
    QVERIFY2(w.f.boxes->shown[0].text.startsWith(QString::fromUtf8("保存配置失败：\n") + link +
                                                 QString::fromUtf8(" 是符号链接")),
             qPrintable(w.f.boxes->shown[0].text));
    // The link itself must survive as well; a save that replaced it with a regular file would fail
    // here.
    QCOMPARE(QFileInfo(link).symLinkTarget(), victim);
    QFile target(victim);
    if (targetExists) {
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("kept\n"));
    } else {
        // Opening a dangling link for writing would create its target, so a missing target shows
        // that nothing was written through it.
        QVERIFY(!target.exists());
    }
}

// The mask depends on where each value came from: one read from a profile or secrets file is
// hidden, a start value is shown. In the second row only the password comes from a file, so the
// key stays readable.
void TestFormProfile::loadedSecretsStayMaskedUntilTyped_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("secrets"); // the --secrets file when not empty
    QTest::addColumn<bool>("keyMasked");
    QTest::addColumn<bool>("passwordMasked");

    const QByteArray block("[data]\nsource=block\n");
    QTest::newRow("both in the profile") << block + "[secrets]\nkey=A1B2C3D4E5F6\npassword=13572468\n"
                                         << QByteArray() << true << true;
    QTest::newRow("password from --secrets")
        << block << QByteArray("[secrets]\npassword=13572468\n") << false << true;
    QTest::newRow("none: the start values") << block << QByteArray() << false << false;
}

void TestFormProfile::loadedSecretsStayMaskedUntilTyped()
{
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, secrets);
    QFETCH(bool, keyMasked);
    QFETCH(bool, passwordMasked);

    Window w;
    const QString path = writeFile(w.f.dir.filePath("site.ini"), profile, 0600);
    const QString secretsPath =
        secrets.isEmpty() ? QString() : writeFile(w.f.dir.filePath("keys"), secrets, 0600);
    TForm_Com& form = *w.f.form;
    form.loadStartProfile(path, secretsPath);
    QVERIFY(w.f.boxes->shown.isEmpty());
    const auto masked = [](const QLineEdit* box) {
        return box->echoMode() == QLineEdit::Password;
    };
    QCOMPARE(masked(control<QLineEdit>(&form, "Edit_KeyCheck")), keyMasked);
    QCOMPARE(masked(control<QLineEdit>(&form, "Edit_KeySet")), passwordMasked);

    // Typing a new password shows it; the key box keeps its state.
    w.open();
    // Emptying the box first means the new password contains nothing of the loaded one when it
    // becomes visible.
    control<QLineEdit>(&form, "Edit_KeySet")->clear();
    QTest::keyClicks(control<QLineEdit>(&form, "Edit_KeySet"), "6B1E4D92");
    QVERIFY(!masked(control<QLineEdit>(&form, "Edit_KeySet")));
    QCOMPARE(masked(control<QLineEdit>(&form, "Edit_KeyCheck")), keyMasked);
    QCOMPARE(control<QLineEdit>(&form, "Edit_KeySet")->text(), QString("6B1E4D92"));
}

void TestFormProfile::fileFailuresNameWhatIsWrongAndWhatToDo_data()
{
    QTest::addColumn<QString>("path"); // %1: a folder of the test's with a file "plain" and a folder "folder"
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("said"); // the reason, after the command's own line

    QTest::newRow("saved under /proc")
        << "/proc/site.ini" << true << QString::fromUtf8("文件夹 /proc 位于系统文件系统（/proc、/sys）上");
    QTest::newRow("saved under /sys")
        << "/sys/site.ini" << true << QString::fromUtf8("文件夹 /sys 位于系统文件系统（/proc、/sys）上");
    QTest::newRow("saved into a folder that does not exist")
        << "%1/none/site.ini" << true << QString::fromUtf8("文件夹 %1/none 不存在。请先创建该文件夹");
    // The message names the whole folder asked for, not the first part of the path that is
    // missing.
    QTest::newRow("saved two folders deep into nothing")
        << "%1/none/deeper/site.ini" << true << QString::fromUtf8("文件夹 %1/none/deeper 不存在。");
    QTest::newRow("saved into a folder that became a file")
        << "%1/plain/site.ini" << true << QString::fromUtf8("%1/plain 是一个文件，不是文件夹。");
    // Here it names the part that is in the way, the file "plain", not the folder "sub" that could
    // not exist below it.
    QTest::newRow("saved below a file")
        << "%1/plain/sub/site.ini" << true << QString::fromUtf8("%1/plain 是一个文件，不是文件夹。");
    QTest::newRow("saved over a folder")
        << "%1/folder" << true << QString::fromUtf8("%1/folder 是一个文件夹，不是配置文件。");
    QTest::newRow("loaded from a name with no file")
        << "%1/none.ini" << false << QString::fromUtf8("文件 %1/none.ini 不存在。请检查文件名");
    QTest::newRow("loaded from a folder that does not exist")
        << "%1/none/site.ini" << false << QString::fromUtf8("文件夹 %1/none 不存在。");
    QTest::newRow("loaded from a device")
        << "/dev/null" << false << QString::fromUtf8("/dev/null 不是普通文件（而是设备、管道或套接字）");
}

// Runs the save or load command on a path that cannot work and expects one box that gives the
// reason in the window's own words.
void TestFormProfile::fileFailuresNameWhatIsWrongAndWhatToDo()
{
    QFETCH(QString, path);
    QFETCH(bool, saving);
    QFETCH(QString, said);

    Window w;
    const QString dir = w.f.dir.path();
    writeFile(w.f.dir.filePath("plain"), "not a folder\n", 0644);
    QVERIFY(QDir(dir).mkdir("folder"));
    // Paths under /proc, /sys and /dev have no %1 and come back unchanged; Qt only logs a warning
    // about the unused argument.
    path = path.arg(dir);
    if (saving) {
        w.f.saveChoice = {path, false};
        control<QAction>(w.f.form, "saveProfileAction")->trigger();
    } else {
        w.f.loadChoice = path;
        control<QAction>(w.f.form, "loadProfileAction")->trigger();
    }

    QCOMPARE(w.f.boxes->shown.size(), 1);
    const QString text = w.f.boxes->shown[0].text;
    const QString command = QString::fromUtf8(saving ? "保存配置失败：\n" : "载入配置失败：\n");
    QVERIFY2(text.startsWith(command + said.arg(dir)), qPrintable(text));
    // In the window's words, not the system's.
    for (const char* systemWords : {"No such file", "Not a directory", "Permission denied", "Is a directory"})
        QVERIFY2(!text.contains(QLatin1String(systemWords)), qPrintable(text));
    // A refused save must not create the missing folder on its own. The other rows never name it,
    // so the check holds for them too.
    QVERIFY(!QFileInfo::exists(dir + "/none"));
}

// The moc include after this line has to stay, because a class with Q_OBJECT defined in a source
// file gets its meta-object code from there.
QTEST_MAIN(TestFormProfile)
#include "tst_formprofile.moc"
