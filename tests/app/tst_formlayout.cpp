// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/vclwidgets.h"
#include "mastercard/builtinsecrets.h"
#include "mastercard/writersession.h"
#include "tests/app/formcontrols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Vorquell;

namespace {

// Deliberate departures from the designed geometry: the lists need 22 px of height under the
// pinned font, and " COM12" needs 70 px of width.
QRect expectedGeometry(const QString& name, const QString& kind, QRect stored)
{
    // Both changes can apply to one control: ComboBox_ComNum is a list, so its stored 69 x 21
    // becomes 70 x 22 while its position stays.
    if (kind == QLatin1String("list")) {
        stored.setHeight(22);
    }
    if (name == QLatin1String("ComboBox_ComNum")) {
        stored.setWidth(70);
    }
    return stored;
}

// Compares the exact class where a derived one would slip through a cast, as a radio group would
// for a group box, and casts where a subclass is welcome. An unknown kind gives false, so a
// mistyped row fails instead of passing unseen.
bool isKind(QObject* object, const QString& kind)
{
    const QMetaObject* meta = object->metaObject();
    if (kind == QLatin1String("loweredPanel") || kind == QLatin1String("raisedPanel")) {
        auto* frame = qobject_cast<QFrame*>(object);
        const QFrame::Shadow bevel = kind == QLatin1String("loweredPanel") ? QFrame::Sunken : QFrame::Raised;
        // QLabel derives from QFrame, so the cast alone would take a label for a panel. The class
        // is compared first, which also means that frame is not null when its shape and shadow are
        // read.
        return meta == &QFrame::staticMetaObject && frame->frameShape() == QFrame::Panel &&
               frame->frameShadow() == bevel;
    }
    if (kind == QLatin1String("label")) {
        return meta == &QLabel::staticMetaObject;
    }
    if (kind == QLatin1String("list")) {
        auto* list = qobject_cast<QComboBox*>(object);
        return list && !list->isEditable();
    }
    if (kind == QLatin1String("button")) {
        return qobject_cast<QPushButton*>(object);
    }
    if (kind == QLatin1String("radioGroup")) {
        return qobject_cast<TRadioGroup*>(object);
    }
    if (kind == QLatin1String("groupBox")) {
        return meta == &QGroupBox::staticMetaObject;
    }
    if (kind == QLatin1String("radioButton")) {
        return qobject_cast<QRadioButton*>(object);
    }
    if (kind == QLatin1String("checkBox")) {
        return qobject_cast<QCheckBox*>(object);
    }
    if (kind == QLatin1String("edit")) {
        return qobject_cast<QLineEdit*>(object);
    }
    if (kind == QLatin1String("statusBar")) {
        return qobject_cast<TStatusBar*>(object);
    }
    return false;
}

// Goes by base class: the QGroupBox branch also serves the radio groups, and QAbstractButton
// serves push buttons, radio buttons and check boxes. Lists and plain panels match no branch and
// give an empty string, hence the empty captions in their rows.
QString captionOf(QWidget* widget)
{
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    return QString();
}

// Both ends are included, so numbers(0, 3) gives "0" to "3", four entries. A last below first
// gives an empty list.
QStringList numbers(int first, int last)
{
    QStringList result;
    for (int n = first; n <= last; ++n) {
        result.append(QString::number(n));
    }
    return result;
}

// Used twice by tabOrders(): as a row of its own, and in place of the name GroupBox_DataOrder when
// that box turns up inside a larger order.
const QStringList DataOrderTabOrder = {"ComboBox_SectorNum",     "ComboBox_BlockNum",
                                       "ComboBox_BlockStartAdr", "ComboBox_BlockEndAdr",
                                       "RadioButton_OrderLow",   "RadioButton_OrderHigh"};

// The choices' left column top to bottom, then their right one.
const QStringList ChoicesTabOrder = {"RadioGroup_cardnum",
                                     "RadioGroup_outmode",
                                     "RadioGroup_weigenNum",
                                     "RadioGroup_ABANum",
                                     "RadioGroup_outdatamode0_1",
                                     "GroupBox_DataOrder",
                                     "RadioGroup_KeyCheck",
                                     "Edit_KeyCheck",
                                     "StaticText1",
                                     "StaticText2",
                                     "RadioGroup_impluse",
                                     "ComboBox_implusewidth",
                                     "ComboBox_impluseinterval",
                                     "StaticText4",
                                     "StaticText5",
                                     "StaticText6",
                                     "StaticText7",
                                     "RadioGroup_KeySet",
                                     "Edit_KeySet",
                                     "StaticText3",
                                     "StaticText8",
                                     "GroupBox2"};

// The organization and program names must be the ones readBuiltinSecrets() reads, because
// builtinSecrets() writes its values here and expects them back. The braces build the object
// directly in the caller, as QSettings can be neither copied nor moved.
QSettings userSettings()
{
    return {QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorquell"),
            QStringLiteral("MasterCardWriter")};
}

} // namespace

// Pins how the window looks when it has just been made, then how it reacts to resizing, clicks,
// typing and stored settings. In many tests the row's name is the control's object name, and the
// body finds the control through currentDataTag(); renaming such a row changes what it tests.
// Windows are made anew for each row, so no row sees what another did to its controls.
class TestFormLayout : public QObject
{
    Q_OBJECT

private:
    // Shared by the windows that need no particular folder. No test puts a log marker in it;
    // stateAndLogSetUp() makes folders of its own for that.
    QTemporaryDir m_programDir;

    std::unique_ptr<TForm_Com> makeWindow(const QString& programDir)
    {
        FormEnvironment environment;
        // The separator is added here, so callers pass a plain folder path. stateAndLogSetUp()
        // expects the log's name to be that path, one slash and then the file name.
        environment.programDir = programDir + QLatin1Char('/');
        return std::make_unique<TForm_Com>(environment);
    }
    std::unique_ptr<TForm_Com> makeWindow() { return makeWindow(m_programDir.path()); }

private slots:
    void initTestCase();

    void everyMemberCarriesItsName();
    void controlsAtStart_data();
    void controlsAtStart();
    void windowCaptionFontAndClientArea();
    void listsAtStart_data();
    void listsAtStart();
    void radioChoicesAtStart_data();
    void radioChoicesAtStart();
    void tabOrders_data();
    void tabOrders();
    void statusBarPanels_data();
    void statusBarPanels();
    void actionsAndTheirButtons();
    void buttonsFollowTheirActions();

    void stateAndLogSetUp_data();
    void stateAndLogSetUp();
    void creationRaisesNoChangeSignal();

    void resizeMovesOnlyTheStatusPanel_data();
    void resizeMovesOnlyTheStatusPanel();

    void radioGroupArrangesItsChoices();
    void radioGroupClicksOnlyOnOperatorChange_data();
    void radioGroupClicksOnlyOnOperatorChange();

    void builtinSecrets_data();
    void builtinSecrets();
    void typedLettersBecomeUpperCase_data();
    void typedLettersBecomeUpperCase();

    void noTextIsClipped();
};

// Qt Test runs this before the other tests and skips them all when it fails. That matters because
// builtinSecrets() clears the program's settings, which must not happen to settings someone uses.
void TestFormLayout::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    // Text margins, size hints and the place of a radio button's indicator depend on the style,
    // and noTextIsClipped() and the mouse clicks below count on them. It is set before the first
    // window exists.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The settings under test live in the test's own folder, never in a developer's. Where they
    // live in the registry (Windows, a test prefix of Wine's), it must hold none at the start.
    if (userSettings().fileName().startsWith(QLatin1String("\\HKEY_"))) {
        QVERIFY2(userSettings().allKeys().isEmpty(), "the registry holds settings of the program already");
        // The folder checks below concern settings kept in files and mean nothing for a registry
        // path.
        return;
    }
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!configHome.isEmpty(), "XDG_CONFIG_HOME must point at a scratch folder");
    // A set variable alone proves little; the path QSettings reports shows that it really took the
    // folder from there.
    QVERIFY(userSettings().fileName().startsWith(configHome));
}

// The list holds actions and their parent object besides the widgets. The uniqueness check
// searches over QObject, so an action and a widget cannot share a name either.
void TestFormLayout::everyMemberCarriesItsName()
{
    const auto w = makeWindow();
    const QList<QPair<QObject*, QString>> members = {
        {control<QFrame>(w, "Panel1"), "Panel1"},
        {control<QFrame>(w, "Panel2"), "Panel2"},
        {control<QLabel>(w, "Label1"), "Label1"},
        {control<QComboBox>(w, "ComboBox_ComNum"), "ComboBox_ComNum"},
        {control<QPushButton>(w, "Button1"), "Button1"},
        {control<QPushButton>(w, "Button2"), "Button2"},
        {control<QObject>(w, "ActionList1"), "ActionList1"},
        {control<QFrame>(w, "Panel5"), "Panel5"},
        {control<QAction>(w, "Action_SendData"), "Action_SendData"},
        {control<QAction>(w, "Action_OpenCom"), "Action_OpenCom"},
        {control<QAction>(w, "Action_CloseCom"), "Action_CloseCom"},
        {control<QFrame>(w, "Panel6"), "Panel6"},
        {control<TRadioGroup>(w, "RadioGroup_cardnum"), "RadioGroup_cardnum"},
        {control<TRadioGroup>(w, "RadioGroup_outdatamode0_1"), "RadioGroup_outdatamode0_1"},
        {control<TRadioGroup>(w, "RadioGroup_outmode"), "RadioGroup_outmode"},
        {control<TRadioGroup>(w, "RadioGroup_weigenNum"), "RadioGroup_weigenNum"},
        {control<TRadioGroup>(w, "RadioGroup_ABANum"), "RadioGroup_ABANum"},
        {control<QGroupBox>(w, "GroupBox_DataOrder"), "GroupBox_DataOrder"},
        {control<QLabel>(w, "Label4"), "Label4"},
        {control<QLabel>(w, "Label5"), "Label5"},
        {control<QComboBox>(w, "ComboBox_SectorNum"), "ComboBox_SectorNum"},
        {control<QComboBox>(w, "ComboBox_BlockNum"), "ComboBox_BlockNum"},
        {control<QLabel>(w, "Label6"), "Label6"},
        {control<QLabel>(w, "Label7"), "Label7"},
        {control<QLabel>(w, "Label8"), "Label8"},
        {control<QComboBox>(w, "ComboBox_BlockStartAdr"), "ComboBox_BlockStartAdr"},
        {control<QComboBox>(w, "ComboBox_BlockEndAdr"), "ComboBox_BlockEndAdr"},
        {control<QLabel>(w, "Label9"), "Label9"},
        {control<QRadioButton>(w, "RadioButton_OrderHigh"), "RadioButton_OrderHigh"},
        {control<QRadioButton>(w, "RadioButton_OrderLow"), "RadioButton_OrderLow"},
        {control<QGroupBox>(w, "GroupBox2"), "GroupBox2"},
        {control<QCheckBox>(w, "CheckBox_cardflagsave"), "CheckBox_cardflagsave"},
        {control<TRadioGroup>(w, "RadioGroup_KeyCheck"), "RadioGroup_KeyCheck"},
        {control<QLineEdit>(w, "Edit_KeyCheck"), "Edit_KeyCheck"},
        {control<QLabel>(w, "StaticText1"), "StaticText1"},
        {control<QLabel>(w, "StaticText2"), "StaticText2"},
        {control<TRadioGroup>(w, "RadioGroup_KeySet"), "RadioGroup_KeySet"},
        {control<QLineEdit>(w, "Edit_KeySet"), "Edit_KeySet"},
        {control<QLabel>(w, "StaticText3"), "StaticText3"},
        {control<QPushButton>(w, "Button_genMcard"), "Button_genMcard"},
        {control<QAction>(w, "Action_BuidCard"), "Action_BuidCard"},
        {control<TRadioGroup>(w, "RadioGroup_impluse"), "RadioGroup_impluse"},
        {control<QComboBox>(w, "ComboBox_implusewidth"), "ComboBox_implusewidth"},
        {control<QComboBox>(w, "ComboBox_impluseinterval"), "ComboBox_impluseinterval"},
        {control<QLabel>(w, "StaticText4"), "StaticText4"},
        {control<QLabel>(w, "StaticText5"), "StaticText5"},
        {control<QLabel>(w, "StaticText6"), "StaticText6"},
        {control<QLabel>(w, "StaticText7"), "StaticText7"},
        {control<QLabel>(w, "StaticText8"), "StaticText8"},
        {control<QFrame>(w, "Panel7"), "Panel7"},
        {control<TStatusBar>(w, "StatusBar1"), "StatusBar1"},
    };
    for (const auto& [member, name] : members) {
        QVERIFY2(member, qPrintable(name));
        QCOMPARE(member->objectName(), name);
        // Names are unique, so the other parts can find each control by name.
        QCOMPARE(w->findChildren<QObject*>(name).size(), 1);
    }
}

// Rectangles are relative to the parent, so a control moved to another parent needs new numbers
// even if it looks the same on screen. They are the designed ones: lists keep their stored height
// here, and the body turns it into the real one with expectedGeometry().
void TestFormLayout::controlsAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    // Arguments follow the order of the columns above. Only the generate button overrides the
    // enabled default.
    const auto row = [](const char* name, const char* kind, const char* parent, QRect stored,
                        const QString& caption, bool enabled = true) {
        QTest::newRow(name) << kind << parent << stored << caption << enabled;
    };
    // An empty parent stands for the window itself, which the body compares by pointer instead of
    // by name.
    row("Panel1", "loweredPanel", "", QRect(0, 0, 598, 514), "");
    row("Panel2", "raisedPanel", "Panel1", QRect(2, 2, 161, 123), "");
    row("Panel5", "raisedPanel", "Panel1", QRect(2, 126, 161, 365), "");
    row("Panel6", "raisedPanel", "Panel1", QRect(168, 2, 427, 489), "");
    row("Panel7", "raisedPanel", "Panel1", QRect(1, 492, 596, 21), "");
    row("StatusBar1", "statusBar", "Panel7", QRect(1, 1, 594, 19), "");

    row("Label1", "label", "Panel2", QRect(14, 18, 51, 13), "端口号： ");
    row("ComboBox_ComNum", "list", "Panel2", QRect(74, 16, 69, 21), "");
    row("Button1", "button", "Panel2", QRect(26, 46, 113, 31), "打开端口");
    row("Button2", "button", "Panel2", QRect(26, 80, 113, 29), "关闭端口");
    // Starts disabled, whereas both port buttons start enabled. stateAndLogSetUp() finds PortReady
    // false in a new window as well.
    row("Button_genMcard", "button", "Panel5", QRect(24, 172, 121, 27), "生成母卡", false);

    row("RadioGroup_cardnum", "radioGroup", "Panel6", QRect(10, 10, 113, 69), "卡类型：");
    row("RadioGroup_outdatamode0_1", "radioGroup", "Panel6", QRect(138, 8, 275, 67), "输出数据方式：");
    row("RadioGroup_outmode", "radioGroup", "Panel6", QRect(10, 92, 115, 77), "输出模式：");
    row("RadioGroup_weigenNum", "radioGroup", "Panel6", QRect(10, 176, 115, 107), "韦根参数：");
    row("RadioGroup_ABANum", "radioGroup", "Panel6", QRect(8, 292, 119, 189), "ABA参数：");
    row("GroupBox_DataOrder", "groupBox", "Panel6", QRect(138, 80, 275, 147), "数据块参数：");
    row("RadioGroup_KeyCheck", "radioGroup", "Panel6", QRect(138, 230, 275, 67), "密钥验证：");
    row("StaticText1", "label", "Panel6", QRect(222, 246, 40, 17), "密钥：");
    // This is the text shown when no key is stored, so the row holds only while the settings have
    // no builtin/cardKey. The password edit further down depends on builtin/configPassword in the
    // same way.
    row("Edit_KeyCheck", "edit", "Panel6", QRect(280, 244, 121, 21), "5D27A9C3E14B");
    row("StaticText2", "label", "Panel6", QRect(216, 274, 166, 17), "6字节十六进制数，低字节在前");
    row("RadioGroup_impluse", "radioGroup", "Panel6", QRect(138, 300, 277, 73), "脉冲参数：");
    row("StaticText4", "label", "Panel6", QRect(216, 320, 64, 17), "脉冲宽度：");
    row("ComboBox_implusewidth", "list", "Panel6", QRect(298, 314, 63, 21), "");
    row("StaticText6", "label", "Panel6", QRect(366, 316, 31, 17), "*50us");
    row("StaticText5", "label", "Panel6", QRect(218, 344, 64, 17), "脉冲间隔：");
    row("ComboBox_impluseinterval", "list", "Panel6", QRect(298, 342, 63, 21), "");
    row("StaticText7", "label", "Panel6", QRect(366, 344, 31, 17), "*50us");
    row("RadioGroup_KeySet", "radioGroup", "Panel6", QRect(138, 376, 277, 63), "配置密码：");
    row("StaticText3", "label", "Panel6", QRect(224, 392, 40, 17), "密码：");
    row("Edit_KeySet", "edit", "Panel6", QRect(280, 390, 121, 21), "6B1E4D92");
    row("StaticText8", "label", "Panel6", QRect(224, 418, 160, 17), "（启用或禁用均需配置密码）");
    row("GroupBox2", "groupBox", "Panel6", QRect(138, 440, 277, 41), "锁定配置：");
    row("CheckBox_cardflagsave", "checkBox", "GroupBox2", QRect(126, 14, 121, 17), "开启锁定功能");

    row("Label4", "label", "GroupBox_DataOrder", QRect(14, 26, 48, 13), "扇区号：");
    row("ComboBox_SectorNum", "list", "GroupBox_DataOrder", QRect(66, 22, 59, 21), "");
    row("Label5", "label", "GroupBox_DataOrder", QRect(142, 26, 45, 13), "块   号：");
    row("ComboBox_BlockNum", "list", "GroupBox_DataOrder", QRect(196, 22, 55, 21), "");
    row("Label6", "label", "GroupBox_DataOrder", QRect(20, 58, 108, 13), "块内数据起始地址：");
    row("ComboBox_BlockStartAdr", "list", "GroupBox_DataOrder", QRect(160, 52, 77, 21), "");
    row("Label7", "label", "GroupBox_DataOrder", QRect(18, 84, 108, 13), "块内数据结束地址：");
    row("ComboBox_BlockEndAdr", "list", "GroupBox_DataOrder", QRect(160, 78, 77, 21), "");
    row("Label8", "label", "GroupBox_DataOrder", QRect(2, 100, 138, 13), "（有效长度不大于5字节）");
    row("Label9", "label", "GroupBox_DataOrder", QRect(14, 122, 63, 13), "字节顺序 ：");
    row("RadioButton_OrderLow", "radioButton", "GroupBox_DataOrder", QRect(78, 120, 85, 17), "低字节在前");
    row("RadioButton_OrderHigh", "radioButton", "GroupBox_DataOrder", QRect(166, 120, 93, 17), "高字节在前");
}

void TestFormLayout::controlsAtStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, stored);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    const QString name = QString::fromUtf8(QTest::currentDataTag());

    const auto w = makeWindow();
    auto* control = w->findChild<QWidget*>(name);
    QVERIFY(control);
    // The second argument prints the class that was found, since the row's name already tells
    // which control failed.
    QVERIFY2(isKind(control, kind), control->metaObject()->className());
    if (parent.isEmpty()) {
        QCOMPARE(control->parentWidget(), w.get());
    } else {
        QCOMPARE(control->parentWidget()->objectName(), parent);
    }
    QCOMPARE(control->geometry(), expectedGeometry(name, kind, stored));
    QCOMPARE(captionOf(control), caption);
    QCOMPARE(control->isEnabled(), enabled);
    // The window is not shown in this test, so isVisible() would be false for any control.
    // isVisibleTo() asks whether the control would appear once the window does.
    QVERIFY(control->isVisibleTo(w.get()));
}

void TestFormLayout::windowCaptionFontAndClientArea()
{
    const auto w = makeWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("VorquellV1.1"));
    QCOMPARE(w->geometry(), QRect(266, 102, 598, 514));
    // Every control inherits the pinned font, and the font is really there (not a substitute).
    for (QWidget* control : w->findChildren<QWidget*>()) {
        // Checked on each child widget because a style sheet or a setFont() on a single control
        // would break the inheritance without touching the window's own font.
        QCOMPARE(control->font().pixelSize(), 11);
    }
    // QFont repeats what was asked for, while QFontInfo tells what the system matched. With the
    // font missing, only this second look would show it.
    const QFontInfo shown(control<QLabel>(w, "Label1")->font());
    QCOMPARE(shown.family(), QStringLiteral("WenQuanYi Micro Hei"));
    QCOMPARE(shown.pixelSize(), 11);

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Compared again because showing runs the pending layout and lets the platform place the
    // window, either of which could move what was right before.
    QCOMPARE(w->geometry(), QRect(266, 102, 598, 514));
    QCOMPARE(control<QFrame>(w, "Panel1")->geometry(), QRect(0, 0, 598, 514));
    QCOMPARE(control<QFrame>(w, "Panel7")->geometry(), QRect(1, 492, 596, 21));
}

void TestFormLayout::listsAtStart_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");

    // The blanks are part of the entries, one ahead of each and one more behind AUTO, and the
    // comparison is exact. AUTO takes index 0, so COM1 stands at index 1 and the index equals the
    // port's number.
    QStringList ports = {" AUTO "};
    for (int n = 1; n <= 12; ++n) {
        ports.append(" COM" + QString::number(n));
    }
    QTest::newRow("ComboBox_ComNum") << ports << 0;
    // Fits the S50 card selected at the start, which has 16 sectors of 4 blocks.
    QTest::newRow("ComboBox_SectorNum") << numbers(0, 15) << 0;
    QTest::newRow("ComboBox_BlockNum") << numbers(0, 3) << 0;
    QTest::newRow("ComboBox_BlockStartAdr") << numbers(0, 15) << 0;
    // The column holds an index. With the start address at 0, an end at 4 covers bytes 0 to 4,
    // which is five bytes, the most the note in Label8 allows.
    QTest::newRow("ComboBox_BlockEndAdr") << numbers(0, 15) << 4;
    // These two lists begin at 1, so index and value differ by one: index 7 shows 8, which with
    // the *50us label beside it makes 400 us, and the interval's index 39 shows 40, or 2 ms.
    QTest::newRow("ComboBox_implusewidth") << numbers(1, 255) << 7;
    QTest::newRow("ComboBox_impluseinterval") << numbers(1, 255) << 39;
}

void TestFormLayout::listsAtStart()
{
    QFETCH(QStringList, entries);
    QFETCH(int, selected);

    const auto w = makeWindow();
    auto* list = w->findChild<QComboBox*>(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(list);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
        shown.append(list->itemText(i));
    }
    // The whole list is compared before the selection, so a missing or moved entry is reported as
    // such and not as a wrong index.
    QCOMPARE(shown, entries);
    QCOMPARE(list->currentIndex(), selected);
    QCOMPARE(list->currentText(), entries.at(selected));
}

void TestFormLayout::radioChoicesAtStart_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");

    QTest::newRow("RadioGroup_cardnum") << QStringList{"S50", "S70"} << 0;
    QTest::newRow("RadioGroup_outdatamode0_1")
        << QStringList{"Mode0：输出卡的序列号", "MOde1：输出卡的扇区密码后，输出扇区数据"} << 0;
    QTest::newRow("RadioGroup_outmode") << QStringList{"韦根输出", "ABA输出"} << 0;
    QTest::newRow("RadioGroup_weigenNum") << QStringList{"韦根26", "韦根34", "韦根42"} << 0;
    QTest::newRow("RadioGroup_ABANum")
        << QStringList{"6H转8D", "6H转10D", "8H转10D", "4H+2H转8D", "4H+2H转10D"} << 0;
    QTest::newRow("RadioGroup_KeyCheck") << QStringList{"密钥A", "密钥B"} << 0;
    QTest::newRow("RadioGroup_impluse") << QStringList{"缺省值", "自定义"} << 0;
    // Index 1 is the disabled choice, so a new window has the configuration password switched off.
    // The other groups start at their first choice.
    QTest::newRow("RadioGroup_KeySet") << QStringList{"启用", "禁用"} << 1;
}

void TestFormLayout::radioChoicesAtStart()
{
    QFETCH(QStringList, items);
    QFETCH(int, selected);

    const auto w = makeWindow();
    auto* group = w->findChild<TRadioGroup*>(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(group);
    // Has to come before the loop: its bound is taken from the row, and a failed comparison
    // returns here, before button(i) could be asked for a choice the group lacks.
    QCOMPARE(group->Items(), items);
    QCOMPARE(group->ItemIndex(), selected);
    for (int i = 0; i < items.size(); ++i) {
        // The buttons must be direct children of the group, because tabOrders() and
        // noTextIsClipped() recognise a choice by its parent.
        QCOMPARE(group->button(i)->parentWidget(), group);
        QCOMPARE(group->button(i)->isChecked(), i == selected);
    }
}

void TestFormLayout::tabOrders_data()
{
    QTest::addColumn<QStringList>("order");

    QTest::newRow("Panel2") << QStringList{"ComboBox_ComNum", "Button1", "Button2"};
    QTest::newRow("GroupBox_DataOrder") << DataOrderTabOrder;
    // The order names containers too; the body unfolds them into the controls that take the focus.
    QTest::newRow("Panel6") << ChoicesTabOrder;
    // The whole window: the port, the generate button below it, then the choices.
    QTest::newRow("Panel1") << QStringList{"ComboBox_ComNum", "Button1", "Button2", "Button_genMcard"} +
                                   ChoicesTabOrder;
}

// The focus chain, restricted to the container's focusable controls, must list them in the
// designed order; a box stands for its members, a radio group for its choices, and the static
// texts take no focus at all.
void TestFormLayout::tabOrders()
{
    QFETCH(QStringList, order);

    const auto w = makeWindow();
    auto* container = w->findChild<QWidget*>(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(container);

    QStringList expected;
    for (const QString& name : order) {
        auto* widget = w->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        // The focus goes to the choices and not to the group, so one name becomes several entries:
        // RadioGroup_cardnum turns into RadioGroup_cardnum/S50 and RadioGroup_cardnum/S70.
        if (auto* group = qobject_cast<TRadioGroup*>(widget)) {
            for (int i = 0; i < group->Items().size(); ++i) {
                expected.append(group->objectName() + "/" + group->button(i)->text());
            }
        } else if (name == QLatin1String("GroupBox_DataOrder")) {
            expected += DataOrderTabOrder;
        } else if (name == QLatin1String("GroupBox2")) {
            expected.append("CheckBox_cardflagsave");
        } else if (qobject_cast<QLabel*>(widget)) {
            // A label adds nothing to the expected list, since the walk below leaves out widgets
            // without a focus policy. Its place in the order is therefore not checked, only that
            // it takes no focus.
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        } else {
            expected.append(name);
        }
    }

    QStringList chain;
    QWidget* w0 = w.get();
    // The chain links the window's widgets in a ring, including those that take no focus and those
    // outside the container, so it is filtered here. The walk stops when it is back at the window.
    for (QWidget* f = w0->nextInFocusChain(); f != w0; f = f->nextInFocusChain()) {
        if (container->isAncestorOf(f) && f->focusPolicy() != Qt::NoFocus) {
            // A choice is known by its group's name and its own text, in the form used for the
            // expected entries. This assumes that whatever takes the focus directly inside a radio
            // group is a radio button.
            auto* group = qobject_cast<TRadioGroup*>(f->parentWidget());
            chain.append(group ? group->objectName() + "/" + qobject_cast<QRadioButton*>(f)->text()
                               : f->objectName());
        }
    }
    // The chain is a ring; read it from the first control of the order.
    const int first = chain.indexOf(expected.first());
    // With -1 the split below would have no meaning, so a first control that is missing from the
    // chain ends the test here.
    QVERIFY(first >= 0);
    // Turns the ring without changing its order: a chain of C, A, B whose expected first is A has
    // first = 1 and becomes A, B, C. A control out of order still fails the comparison.
    chain = chain.mid(first) + chain.mid(0, first);
    QCOMPARE(chain, expected);
}

void TestFormLayout::statusBarPanels_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    QTest::newRow("0 port caption") << 0 << 40 << "端口：";
    QTest::newRow("1 port state") << 1 << 150 << "";
    QTest::newRow("2 operation caption") << 2 << 70 << "操作状态：";
    QTest::newRow("3 operation result") << 3 << 200 << "";
    QTest::newRow("4 unused") << 4 << 50 << "";
}

void TestFormLayout::statusBarPanels()
{
    QFETCH(int, panel);
    QFETCH(int, width);
    QFETCH(QString, text);

    const auto w = makeWindow();
    // Shown first because Qt holds back resize events for hidden widgets, and the panels' final
    // geometry may depend on them.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(control<TStatusBar>(w, "StatusBar1")->panelCount(), 5);
    QCOMPARE(control<TStatusBar>(w, "StatusBar1")->panelWidth(panel), width);
    QCOMPARE(control<TStatusBar>(w, "StatusBar1")->panelText(panel), text);
    // Panels stand side by side from the left edge.
    auto* shown = control<TStatusBar>(w, "StatusBar1")
                      ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                      .at(panel);
    // The left edge is the sum of the widths before the panel: panel 3 starts at 40 + 150 + 70 =
    // 260 and, being 200 wide, ends where panel 4 begins, at 460.
    int left = 0;
    for (int i = 0; i < panel; ++i) {
        left += control<TStatusBar>(w, "StatusBar1")->panelWidth(i);
    }
    QCOMPARE(shown->geometry(), QRect(left, 0, width, control<TStatusBar>(w, "StatusBar1")->height()));
    QCOMPARE(shown->text(), text);

    // The label in shown was fetched before this change, so the new text has to reach the same
    // label and not only the value panelText() returns.
    control<TStatusBar>(w, "StatusBar1")->setPanelText(panel, "COM3 已打开");
    QCOMPARE(control<TStatusBar>(w, "StatusBar1")->panelText(panel), QStringLiteral("COM3 已打开"));
    QCOMPARE(shown->text(), QStringLiteral("COM3 已打开"));
}

void TestFormLayout::actionsAndTheirButtons()
{
    const auto w = makeWindow();
    QCOMPARE(control<QObject>(w, "ActionList1")->parent(), w.get());
    // The exact class is compared: the list is a bare QObject that serves as parent and name for
    // the actions.
    QCOMPARE(control<QObject>(w, "ActionList1")->metaObject(), &QObject::staticMetaObject);

    // Children come back in the order they were added, so the comparisons below pin the order of
    // the actions as well as their texts.
    const QList<QAction*> actions =
        control<QObject>(w, "ActionList1")->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList names, captions, categories;
    for (QAction* action : actions) {
        names.append(action->objectName());
        captions.append(action->text());
        // The category is a dynamic property, as QAction has none of its own. A missing one reads
        // as an empty string and fails below.
        categories.append(action->property("category").toString());
    }
    QCOMPARE(names, (QStringList{"Action_SendData", "Action_OpenCom", "Action_CloseCom", "Action_BuidCard"}));
    QCOMPARE(captions, (QStringList{"发送数据", "打开端口", "关闭端口", "生成母卡"}));
    QCOMPARE(categories, (QStringList{"发送", "端口操作", "端口操作", "母卡操作"}));
    // No button or menu is tied to this action, unlike the other three, whose texts are compared
    // with their buttons next.
    QVERIFY(control<QAction>(w, "Action_SendData")->associatedObjects().isEmpty());

    QCOMPARE(control<QPushButton>(w, "Button1")->text(), control<QAction>(w, "Action_OpenCom")->text());
    QCOMPARE(control<QPushButton>(w, "Button2")->text(), control<QAction>(w, "Action_CloseCom")->text());
    QCOMPARE(control<QPushButton>(w, "Button_genMcard")->text(),
             control<QAction>(w, "Action_BuidCard")->text());
}

void TestFormLayout::buttonsFollowTheirActions()
{
    const auto w = makeWindow();

    // Texts unlike the start captions, so that a match can only come from the action passing its
    // change on.
    control<QAction>(w, "Action_OpenCom")->setText("打开");
    control<QAction>(w, "Action_CloseCom")->setText("关闭");
    control<QAction>(w, "Action_BuidCard")->setText("生成");
    QCOMPARE(control<QPushButton>(w, "Button1")->text(), QStringLiteral("打开"));
    QCOMPARE(control<QPushButton>(w, "Button2")->text(), QStringLiteral("关闭"));
    QCOMPARE(control<QPushButton>(w, "Button_genMcard")->text(), QStringLiteral("生成"));

    control<QAction>(w, "Action_OpenCom")->setEnabled(false);
    QVERIFY(!control<QPushButton>(w, "Button1")->isEnabled());
    // Each port button follows its own action, so switching one off must leave the other as it
    // was.
    QVERIFY(control<QPushButton>(w, "Button2")->isEnabled());
    control<QAction>(w, "Action_CloseCom")->setEnabled(false);
    QVERIFY(!control<QPushButton>(w, "Button2")->isEnabled());
    control<QAction>(w, "Action_OpenCom")->setEnabled(true);
    QVERIFY(control<QPushButton>(w, "Button1")->isEnabled());

    // The generate button's state is its own: the action's state never reaches it.
    control<QPushButton>(w, "Button_genMcard")->setEnabled(true);
    control<QAction>(w, "Action_BuidCard")->setEnabled(false);
    QVERIFY(control<QPushButton>(w, "Button_genMcard")->isEnabled());
    // The reverse case of the one above: enabling the action must not enable the button. With one
    // direction alone, a button that merely ignored being disabled would pass.
    control<QPushButton>(w, "Button_genMcard")->setEnabled(false);
    control<QAction>(w, "Action_BuidCard")->setEnabled(true);
    QVERIFY(!control<QPushButton>(w, "Button_genMcard")->isEnabled());
}

// The marker column tells the body what to create under the marker's name: nothing, an empty file
// or a directory. Only the file turns logging on, and it needs no content for that.
void TestFormLayout::stateAndLogSetUp_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("logEnabled");

    QTest::newRow("no marker") << "" << false;
    QTest::newRow("empty marker file") << "file" << true;
    QTest::newRow("directory named like the marker") << "directory" << false;
}

void TestFormLayout::stateAndLogSetUp()
{
    QFETCH(QString, marker);
    QFETCH(bool, logEnabled);

    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString markerPath = programDir.filePath("writelog.txt");
    // The marker has to be in place before the window is made, as the test looks at the state
    // straight after creation. Opening for writing is enough to create the file, and leaving the
    // scope closes it.
    if (marker == QLatin1String("file")) {
        QFile file(markerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (marker == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(markerPath));
    }

    // The log's name carries the minute of creation, and the minute may turn while the window is
    // being built. Times are taken on both sides and either name is accepted: a window begun at
    // 10:59 and finished at 11:00 may be named for 1059 or 1100.
    const QDateTime before = QDateTime::currentDateTime();
    const auto w = makeWindow(programDir.path());
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(w->session().LogEnabled(), logEnabled);
    const QString prefix = programDir.path() + "/";
    const QStringList candidates = {prefix + before.toString("yyyyMMddHHmm") + ".Log",
                                    prefix + after.toString("yyyyMMddHHmm") + ".Log"};
    QVERIFY2(candidates.contains(w->session().LogFileName()), qPrintable(w->session().LogFileName()));

    QVERIFY(!w->property("PortReady").toBool());
    QVERIFY(!w->property("LockConfirmPending").toBool());
    QVERIFY(w->session().RecvBuffer().isEmpty());
    QVERIFY(w->session().SendTime().isNull());
    QVERIFY(w->session().LastRecvTime().isNull());
    QVERIFY(w->session().LogLines().isEmpty());
}

// No spy can be attached before the constructor has returned, so signals sent during creation
// cannot be caught directly. The test attaches its spies afterwards and runs FormCreate() a second
// time in their place.
void TestFormLayout::creationRaisesNoChangeSignal()
{
    const auto w = makeWindow();
    // Held by pointer because a spy can be neither copied nor moved, which a vector of plain spies
    // would need when it grows.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QComboBox* list : w->findChildren<QComboBox*>()) {
        spies.push_back(std::make_unique<QSignalSpy>(list, &QComboBox::currentIndexChanged));
        spies.push_back(std::make_unique<QSignalSpy>(list, &QComboBox::currentTextChanged));
    }
    // Seven lists with two signals each. Without this count, a search that found no lists would
    // leave nothing to check and the test would pass.
    QCOMPARE(spies.size(), size_t(14));

    // Filling the lists again must stay as silent as it was at creation.
    w->FormCreate();
    for (const auto& spy : spies) {
        QVERIFY2(spy->isEmpty(), qPrintable(spy->signal()));
    }
    // Filling again must replace the entries: AUTO and twelve ports make 13, where appending would
    // give 26.
    QCOMPARE(control<QComboBox>(w, "ComboBox_ComNum")->count(), 13);
    QCOMPARE(control<QComboBox>(w, "ComboBox_ComNum")->currentIndex(), 0);
}

void TestFormLayout::resizeMovesOnlyTheStatusPanel_data()
{
    QTest::addColumn<QSize>("size");

    // Measured against the designed 598 x 514: both sides grow, both shrink, and in the last row
    // only the width changes, so the status panel must stretch without moving down.
    QTest::newRow("larger") << QSize(800, 640);
    QTest::newRow("smaller") << QSize(500, 400);
    QTest::newRow("wider only") << QSize(700, 514);
}

void TestFormLayout::resizeMovesOnlyTheStatusPanel()
{
    QFETCH(QSize, size);

    const auto w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QRect panel2 = control<QFrame>(w, "Panel2")->geometry();
    const QRect panel5 = control<QFrame>(w, "Panel5")->geometry();
    const QRect panel6 = control<QFrame>(w, "Panel6")->geometry();

    w->resize(size);
    // The platform may apply a new size later, so the test waits for it. The geometries below
    // would otherwise be compared with the old size.
    QTRY_COMPARE(w->size(), size);
    QCOMPARE(control<QFrame>(w, "Panel1")->geometry(), QRect(QPoint(0, 0), size));
    // The panel keeps its height and stays one pixel off the left, right and bottom edges: at 800
    // x 640 it lies at y = 618, is 798 wide and ends at 639. At the designed height, 514 - 22
    // gives the stored 492.
    QCOMPARE(control<QFrame>(w, "Panel7")->geometry(), QRect(1, size.height() - 22, size.width() - 2, 21));
    // Relative to Panel7, which takes one more pixel on each side: a window 800 wide gives a panel
    // of 798 and a bar of 796.
    QCOMPARE(control<TStatusBar>(w, "StatusBar1")->geometry(), QRect(1, 1, size.width() - 4, 19));
    QCOMPARE(control<QFrame>(w, "Panel2")->geometry(), panel2);
    QCOMPARE(control<QFrame>(w, "Panel5")->geometry(), panel5);
    QCOMPARE(control<QFrame>(w, "Panel6")->geometry(), panel6);

    // Going back must restore the designed place exactly, which would fail if each resize added
    // its difference to a position already rounded or limited.
    w->resize(598, 514);
    QTRY_COMPARE(control<QFrame>(w, "Panel7")->geometry(), QRect(1, 492, 596, 21));
}

void TestFormLayout::radioGroupArrangesItsChoices()
{
    const auto w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (TRadioGroup* group : w->findChildren<TRadioGroup*>()) {
        const int count = group->Items().size();
        const QRect first = group->button(0)->geometry();
        // The spacing is measured from the first two choices, and the loop then holds the others
        // to it. A group with a single choice has no spacing and gets 0.
        const int step = count > 1 ? group->button(1)->y() - first.y() : 0;
        // The title is drawn at the top of the group, so the first choice must start at least one
        // line of text below it.
        QVERIFY2(first.y() >= group->fontMetrics().height(), qPrintable(group->objectName()));
        for (int i = 0; i < count; ++i) {
            const QRect item = group->button(i)->geometry();
            // One column, evenly spaced, each row as high as the spacing, all inside the frame.
            QCOMPARE(item.x(), first.x());
            QCOMPARE(item.y(), first.y() + i * step);
            // Rows as high as the spacing touch without overlapping. With a single choice the
            // height is compared with itself, as there is no spacing to hold it to.
            QCOMPARE(item.height(), step > 0 ? step : item.height());
            QVERIFY2(group->rect().contains(item), qPrintable(group->objectName()));
        }
        // What is left over is shared above and below, not all at the bottom.
        const int below = group->height() - (first.y() + count * step);
        // The space above also holds the title, so it may be the larger one. For two rows of 22 px
        // from y = 18 in a group 69 high, 69 - (18 + 44) leaves 7 below, well under 18.
        QVERIFY2(below <= first.y(), qPrintable(group->objectName()));
    }
}

// A step is a small command: "set n" selects from code, "click n" uses the mouse and "down"
// presses the arrow key. The clicks column counts the signals over the whole row, and index is the
// selection at its end. Each row begins with choice 0 selected.
void TestFormLayout::radioGroupClicksOnlyOnOperatorChange_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("index");

    QTest::newRow("code selects") << QStringList{"set 2", "set 0"} << 0 << 0;
    QTest::newRow("operator selects another") << QStringList{"click 1"} << 1 << 1;
    QTest::newRow("operator clicks the selected one") << QStringList{"click 0"} << 0 << 0;
    // The second click meets a choice that is already selected and changes nothing, so one signal
    // is expected for two clicks.
    QTest::newRow("operator twice on the same") << QStringList{"click 2", "click 2"} << 1 << 2;
    // What counts is the change against the current selection: code moves to 1 in silence, and the
    // operator's click back to 0 is reported although the row began at 0.
    QTest::newRow("code then operator back") << QStringList{"set 1", "click 0"} << 1 << 0;
    QTest::newRow("arrow key moves the selection") << QStringList{"down"} << 1 << 1;
    // The group has three choices, 0 to 2. An index beyond them leaves none selected and does not
    // keep the old one.
    QTest::newRow("index outside clears") << QStringList{"set 7"} << 0 << -1;
    QTest::newRow("operator selects after clearing") << QStringList{"set -1", "click 0"} << 1 << 0;
}

void TestFormLayout::radioGroupClicksOnlyOnOperatorChange()
{
    QFETCH(QStringList, steps);
    QFETCH(int, clicks);
    QFETCH(int, index);

    TRadioGroup group("组：", {"一", "二", "三"});
    group.setGeometry(0, 0, 120, 100);
    // Set before the spy exists, so the starting selection cannot enter the count.
    group.setItemIndex(0);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    // Watches the group's own signal and not those of its buttons, which also change when code
    // selects.
    QSignalSpy spy(&group, &TRadioGroup::Click);

    for (const QString& step : steps) {
        const QStringList parts = step.split(' ');
        if (parts.at(0) == QLatin1String("set")) {
            group.setItemIndex(parts.at(1).toInt());
        } else if (parts.at(0) == QLatin1String("click")) {
            QRadioButton* button = group.button(parts.at(1).toInt());
            // On the indicator: a click far right of the text does not hit a radio button.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        } else {
            // A key press goes to the focused widget, and focusWidget() is null unless the window
            // is active, so activation is awaited first. The focus is put on the selected choice,
            // from which the arrow moves on; the step therefore needs a selection to start from.
            group.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&group));
            group.button(group.ItemIndex())->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        }
    }
    QCOMPARE(spy.count(), clicks);
    QCOMPARE(group.ItemIndex(), index);
}

// An invalid QVariant means that the setting is not stored at all, which is normal and gives no
// warning. An empty string is stored and counts as a faulty value, as the row with the empty key
// shows.
void TestFormLayout::builtinSecrets_data()
{
    QTest::addColumn<QVariant>("keySetting");
    QTest::addColumn<QVariant>("passwordSetting");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("warnings");

    const QVariant none;
    QTest::newRow("no setting") << none << none << "5D27A9C3E14B"
                                << "6B1E4D92" << QStringList();
    QTest::newRow("valid settings") << QVariant("0123456789AB") << QVariant("FEDCBA98") << "0123456789AB"
                                    << "FEDCBA98" << QStringList();
    // Lower case is accepted and converted, so it causes neither a fallback nor a warning.
    QTest::newRow("lower case is upper-cased")
        << QVariant("abcdef012345") << QVariant("a1b2c3d4") << "ABCDEF012345"
        << "A1B2C3D4" << QStringList();
    QTest::newRow("only the key set") << QVariant("FFFFFFFFFFFF") << none << "FFFFFFFFFFFF"
                                      << "6B1E4D92" << QStringList();
    // Each setting falls back by itself: the key of 13 digits is replaced by the built-in one,
    // while the good password stored beside it stays in force.
    QTest::newRow("13-digit key") << QVariant("0123456789ABC") << QVariant("FEDCBA98") << "5D27A9C3E14B"
                                  << "FEDCBA98" << QStringList{"builtin/cardKey"};
    QTest::newRow("11-digit key") << QVariant("0123456789A") << none << "5D27A9C3E14B"
                                  << "6B1E4D92" << QStringList{"builtin/cardKey"};
    QTest::newRow("non-hex key") << QVariant("0123456789AG") << none << "5D27A9C3E14B"
                                 << "6B1E4D92" << QStringList{"builtin/cardKey"};
    // Twelve characters long with its trailing blank, so the length fits and the blank alone is
    // the fault. It is not trimmed.
    QTest::newRow("blank in key") << QVariant("0123456789A ") << none << "5D27A9C3E14B"
                                  << "6B1E4D92" << QStringList{"builtin/cardKey"};
    QTest::newRow("empty key") << QVariant("") << none << "5D27A9C3E14B"
                               << "6B1E4D92" << QStringList{"builtin/cardKey"};
    QTest::newRow("9-digit password") << none << QVariant("FEDCBA987") << "5D27A9C3E14B"
                                      << "6B1E4D92" << QStringList{"builtin/configPassword"};
    // The password has the right eight characters, but x is no hex digit. The warnings are
    // compared in order, the key's before the password's.
    QTest::newRow("both bad") << QVariant("XYZ") << QVariant("0x123456") << "5D27A9C3E14B"
                              << "6B1E4D92" << QStringList{"builtin/cardKey", "builtin/configPassword"};
}

void TestFormLayout::builtinSecrets()
{
    QFETCH(QVariant, keySetting);
    QFETCH(QVariant, passwordSetting);
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(QStringList, warnings);

    QString file;
    {
        // The scope ends the life of this object before the file is read below, so no later write
        // of its own can disturb the comparison of contents.
        QSettings settings = userSettings();
        // Removes what an earlier row stored; without it, a row with no setting would read the
        // last row's values.
        settings.clear();
        if (keySetting.isValid()) {
            settings.setValue("builtin/cardKey", keySetting);
        }
        if (passwordSetting.isValid()) {
            settings.setValue("builtin/configPassword", passwordSetting);
        }
        // Values may wait in memory until they are synchronised, so status() can report a failed
        // write only after this.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
        file = settings.fileName();
    }
    // Reads the raw bytes, so even a rewrite with equal values but another layout is noticed. When
    // there is no file to open, as may happen with no setting stored, the fixed text stands in on
    // both readings and they still match.
    const auto contents = [&file] {
        QFile settingsFile(file);
        return settingsFile.open(QIODevice::ReadOnly) ? settingsFile.readAll() : QByteArray("(none)");
    };
    const QByteArray stored = contents();
    // An expected message that does not arrive fails the test, so this demands the warnings as
    // well as keeping them out of the output. The name is escaped because it is used as a pattern.
    const auto expectWarnings = [&warnings] {
        for (const QString& setting : warnings) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(setting)));
        }
    };

    const BuiltinSecrets secrets = readBuiltinSecrets();
    QCOMPARE(secrets.cardKey, key);
    QCOMPARE(secrets.configPassword, password);
    // readBuiltinSecrets() reports its faults in the result, so they are compared here as setting
    // names, with no message involved.
    QStringList faulted;
    for (const SettingsFault& fault : secrets.faults)
        faulted << fault.key;
    QCOMPARE(faulted, warnings);

    // Registered only now, right ahead of the window, so the warnings have to come from its
    // creation and not from the direct reading above.
    expectWarnings();
    const auto w = makeWindow();
    QCOMPARE(control<QLineEdit>(w, "Edit_KeyCheck")->text(), key);
    QCOMPARE(control<QLineEdit>(w, "Edit_KeySet")->text(), password);

    // Reading never writes the setting back.
    QCOMPARE(contents(), stored);
    // Windows made by later tests expect the built-in texts, so nothing may stay stored.
    userSettings().clear();
}

void TestFormLayout::typedLettersBecomeUpperCase_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one letter") << "Edit_KeyCheck"
                                << "a"
                                << "A";
    QTest::newRow("whole key") << "Edit_KeyCheck"
                               << "5d27a9c3e14b"
                               << "5D27A9C3E14B";
    // Sixteen characters are typed and the first twelve stay; the surplus is dropped at the end
    // and does not push out earlier ones.
    QTest::newRow("key cut at 12") << "Edit_KeyCheck"
                                   << "abcdef0123456789"
                                   << "ABCDEF012345";
    // Typing changes only the case. Letters that are no hex digits, and the dash, get into the
    // edit as they are.
    QTest::newRow("not only hex letters") << "Edit_KeyCheck"
                                          << "xyz-q"
                                          << "XYZ-Q";
    QTest::newRow("password") << "Edit_KeySet"
                              << "6b1e4d92"
                              << "6B1E4D92";
    QTest::newRow("password cut at 8") << "Edit_KeySet"
                                       << "abcdefabc"
                                       << "ABCDEFAB";
}

void TestFormLayout::typedLettersBecomeUpperCase()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    const auto w = makeWindow();
    auto* box = w->findChild<QLineEdit*>(edit);
    QVERIFY(box);
    // The edit starts full, with 12 characters for the key or 8 for the password, so typing at its
    // end would be refused. With the text selected, the first key replaces it.
    box->selectAll();
    // Sends one key at a time, as an operator would, so the conversion is tested on each keystroke
    // and not on a text set at once.
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);
}

// Every fixed text must fit its control under the pinned font; radio texts must also stay
// clear of the controls laid over their group.
void TestFormLayout::noTextIsClipped()
{
    const auto w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    for (QLabel* label : w->findChildren<QLabel*>()) {
        // A label's indent is negative when QLabel works it out by itself; the lower bound of 0
        // keeps such a value from adding room that is not there.
        const int room = label->contentsRect().width() - qMax(label->indent(), 0);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room,
                 qPrintable(label->objectName()));
        QVERIFY2(label->fontMetrics().height() <= label->contentsRect().height(),
                 qPrintable(label->objectName()));
    }
    for (QPushButton* button : w->findChildren<QPushButton*>()) {
        // Eight pixels of the button's width must stay free beside the text, so a caption that
        // only just fits fails too.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 8,
                 qPrintable(button->objectName()));
    }
    // The search also finds the radio groups, as they derive from QGroupBox, so their titles are
    // measured here as well.
    for (QGroupBox* box : w->findChildren<QGroupBox*>()) {
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) <= box->width() - 16,
                 qPrintable(box->objectName()));
    }
    QList<QAbstractButton*> choices;
    for (QRadioButton* radio : w->findChildren<QRadioButton*>()) {
        choices.append(radio);
    }
    choices.append(control<QCheckBox>(w, "CheckBox_cardflagsave"));
    for (QAbstractButton* choice : choices) {
        // Choices of a radio group may carry no object name, so their text identifies them in a
        // failure message.
        const QString name = choice->objectName().isEmpty() ? choice->text() : choice->objectName();
        // The size hint covers the indicator and the gap as well as the text, so the whole choice
        // must fit and not the words alone.
        QVERIFY2(choice->sizeHint().width() <= choice->width(), qPrintable(name));
        auto* group = qobject_cast<TRadioGroup*>(choice->parentWidget());
        if (!group) {
            // The check box and the two byte order buttons sit in plain boxes with no controls
            // laid over them, so the width check is enough for them.
            continue;
        }
        // The choice's position is relative to its group, while the siblings are placed in Panel6,
        // so it is mapped there before they are compared. The width comes from the size hint
        // because the button itself may run on under the controls laid over the group; only its
        // indicator and text must stay clear.
        const QRect textArea(choice->mapTo(control<QFrame>(w, "Panel6"), QPoint(0, 0)),
                             QSize(choice->sizeHint().width(), choice->height()));
        for (QWidget* sibling :
             control<QFrame>(w, "Panel6")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The choice's own group always overlaps it and is left out. In RadioGroup_KeyCheck,
            // which starts at x = 138, the nearest sibling is StaticText2 at 216, but it touches
            // only a choice whose row reaches its height from 274 to 291.
            if (sibling != group) {
                QVERIFY2(!sibling->geometry().intersects(textArea),
                         qPrintable(name + " under " + sibling->objectName()));
            }
        }
    }
}

QTEST_MAIN(TestFormLayout)
#include "tst_formlayout.moc"
