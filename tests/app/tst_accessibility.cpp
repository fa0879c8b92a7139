// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowlanguage.h"
#include "tests/app/formfixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

using namespace Vorquell;

// What a screen reader gets from the real window, asked through QAccessible.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void statusBarIsAStatusBarWhosePanelsCanBeRead();
    void listsAndEditBoxesAreNamedByTheLabelBesideThem_data();
    void listsAndEditBoxesAreNamedByTheLabelBesideThem();
    void englishNamesSayWhatTheControlIs();
    void radioGroupsAndGroupBoxesAreNamedByTheirCaptions();
    void messageBoxesAreReadWithCaptionAndText_data();
    void messageBoxesAreReadWithCaptionAndText();
    void windowBoxesCarryTheIconOfTheirKind_data();
    void windowBoxesCarryTheIconOfTheirKind();
};

namespace {

// Depth-first search from the window's own interface, the way an assistive tool walks it.
QAccessibleInterface* findByRole(QAccessibleInterface* node, QAccessible::Role role)
{
    // The node itself is tested before its children, so a matching root is returned at once and an
    // outer match wins over one nested inside it. The node must not be null, since its role is
    // read straight away.
    if (node->role() == role)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = findByRole(node->child(i), role))
            return found;
    }
    // Null tells the calling level to go on with its next child; at the top it means the whole
    // tree lacks the role, which the test catches with QVERIFY.
    return nullptr;
}

// Returns the text of the first label tied to the control, with blanks at both ends removed.
// Without a label the result is empty, so a missing relation shows up as a failed comparison and
// not as a read past an empty list.
QString labelledBy(QAccessibleInterface* control)
{
    const auto relations = control->relations(QAccessible::Label);
    return relations.isEmpty() ? QString() : relations.first().first->text(QAccessible::Name).trimmed();
}

} // namespace

void TestAccessibility::cleanup()
{
    // The language outlives a window, and QtTest calls this after each test and each data row,
    // failed ones too. Without it the captions expected after the English test would be compared
    // with English ones.
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestAccessibility::statusBarIsAStatusBarWhosePanelsCanBeRead()
{
    FormFixture f;
    // Text and tooltip are set directly on the panel, so the test needs no port that really fails.
    // Panels count from 0: this is the second of five.
    control<TStatusBar>(f.form, "StatusBar1")->setPanelText(1, "串口打开失败");
    control<TStatusBar>(f.form, "StatusBar1")->setPanelToolTip(1, "没有 COM3：请插好串口设备");

    // The search starts at the window, so the bar must be reachable through the tree; asking the
    // bar for its own interface would not show that.
    QAccessibleInterface* bar =
        findByRole(QAccessible::queryAccessibleInterface(f.form.get()), QAccessible::StatusBar);
    QVERIFY(bar);
    QCOMPARE(bar->object(), control<TStatusBar>(f.form, "StatusBar1"));
    QCOMPARE(bar->childCount(), 5);
    // Empty panels still count as children, with an empty name, so a panel's index is the same for
    // a reader as for the program.
    const QStringList texts{"端口：", "串口打开失败", "操作状态：", "", ""};
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(bar->child(i)->text(QAccessible::Name), texts.at(i));
    QCOMPARE(bar->child(1)->text(QAccessible::Description), QString("没有 COM3：请插好串口设备"));
    // The bar's own name joins only the panels that have text, one blank between them: three texts
    // out of five panels, with no blanks left over for the two empty ones.
    QCOMPARE(bar->text(QAccessible::Name), QString("端口： 串口打开失败 操作状态："));
}

void TestAccessibility::listsAndEditBoxesAreNamedByTheLabelBesideThem_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("port list") << "ComboBox_ComNum"
                               << "端口号："; // the label's trailing blank is not spoken
    QTest::newRow("sector") << "ComboBox_SectorNum"
                            << "扇区号：";
    // The blanks inside this caption are expected as they stand, since only those at the ends are
    // trimmed.
    QTest::newRow("block") << "ComboBox_BlockNum"
                           << "块   号：";
    QTest::newRow("start address") << "ComboBox_BlockStartAdr"
                                   << "块内数据起始地址：";
    QTest::newRow("end address") << "ComboBox_BlockEndAdr"
                                 << "块内数据结束地址：";
    QTest::newRow("pulse width") << "ComboBox_implusewidth"
                                 << "脉冲宽度：";
    QTest::newRow("pulse interval") << "ComboBox_impluseinterval"
                                    << "脉冲间隔：";
    QTest::newRow("card key") << "Edit_KeyCheck"
                              << "密钥：";
    QTest::newRow("password") << "Edit_KeySet"
                              << "密码：";
}

void TestAccessibility::listsAndEditBoxesAreNamedByTheLabelBesideThem()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    FormFixture f;
    // The fetched string named control hides the control() helper in this function, so the lookup
    // is done by hand. QWidget fits both the lists and the edit boxes, and a missing one fails
    // this row alone instead of aborting the run.
    auto* widget = f.form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    // Linux readers follow the "labelled by" relation, the others the name; a list's entry is its value.
    QCOMPARE(labelledBy(iface), name);
    // Nothing is trimmed here, unlike in labelledBy, so the name itself has to come without the
    // label's trailing blank.
    QCOMPARE(iface->text(QAccessible::Name), name);
    // For an edit box the cast gives null and the list checks are skipped.
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Value), list->currentText());
        // With this action a reader can open the list without a mouse.
        QVERIFY(
            iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }
}

void TestAccessibility::englishNamesSayWhatTheControlIs()
{
    FormFixture f;
    // The switch comes after the window is built, so the names of a living window have to follow
    // it.
    applyWindowLanguage(WindowLanguage::English);
    const QList<QPair<QWidget*, QString>> names{
        {control<QWidget>(f.form, "ComboBox_ComNum"), "Port:"},
        {control<QWidget>(f.form, "ComboBox_implusewidth"), "Pulse width:"},
        {control<QWidget>(f.form, "Edit_KeyCheck"), "Key:"},
        // Its label says "Value:", all that fits beside it.
        {control<QWidget>(f.form, "Edit_KeySet"), "Configuration password:"},
    };
    // The interface and its name are asked for again on each try while events are processed, so a
    // name that changes a little after the switch still passes.
    for (const auto& [control, name] : names)
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), name);
}

void TestAccessibility::radioGroupsAndGroupBoxesAreNamedByTheirCaptions()
{
    FormFixture f;
    // The two classes share one list of QWidget pointers, yet each lookup still demands the exact
    // class and stops the run if the window has no such control.
    const QList<QPair<QWidget*, QString>> groups{
        {control<TRadioGroup>(f.form, "RadioGroup_cardnum"), "卡类型："},
        {control<TRadioGroup>(f.form, "RadioGroup_outdatamode0_1"), "输出数据方式："},
        {control<TRadioGroup>(f.form, "RadioGroup_outmode"), "输出模式："},
        {control<TRadioGroup>(f.form, "RadioGroup_weigenNum"), "韦根参数："},
        {control<TRadioGroup>(f.form, "RadioGroup_ABANum"), "ABA参数："},
        {control<QGroupBox>(f.form, "GroupBox_DataOrder"), "数据块参数："},
        {control<TRadioGroup>(f.form, "RadioGroup_KeyCheck"), "密钥验证："},
        {control<TRadioGroup>(f.form, "RadioGroup_impluse"), "脉冲参数："},
        {control<TRadioGroup>(f.form, "RadioGroup_KeySet"), "配置密码："},
        {control<QGroupBox>(f.form, "GroupBox2"), "锁定配置："},
    };
    for (const auto& [group, caption] : groups) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(group);
        QCOMPARE(iface->role(), QAccessible::Grouping);
        QCOMPARE(iface->text(QAccessible::Name), caption);
    }
}

void TestAccessibility::messageBoxesAreReadWithCaptionAndText_data()
{
    // The first column picks the call: confirm takes neither icon nor reason, so for a question
    // the icon is only the expected result, while inform is given both.
    QTest::addColumn<bool>("question");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // below the text
    QTest::addColumn<QString>("kind");   // what a reader says of the box besides its text
    QTest::newRow("lock confirmation")
        << true << QMessageBox::Question << "Confirm"
        << "选择开启锁定功能将锁定通用读卡器的配置不可更改，请确认是否选择此项操作?" << QString() << "";
    QTest::newRow("failed opening") << false << QMessageBox::Information << "错误提示"
                                    << "串口通信错误 "
                                    << "没有 COM2：请插好串口设备。"
                                    << "信息";
    QTest::newRow("error report") << false << QMessageBox::Critical << "错误提示"
                                  << "无法保存配置" << QString() << "错误";
}

void TestAccessibility::messageBoxesAreReadWithCaptionAndText()
{
    QFETCH(bool, question);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QFETCH(QString, kind);
    // These starting values match no row's role or icon, so a box that was never inspected fails
    // the comparisons below.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    QString help;
    QString description;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    bool iconDrawn = false;
    // A std::function, because the lambda has to name itself to be scheduled again. Capturing by
    // reference works since the locals live on while the modal call further down is running.
    std::function<void()> inspect = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The box may not be up yet, so look again in 10 ms.
            QTimer::singleShot(10, inspect);
            return;
        }
        // Everything is copied out while the box exists and compared later. A QCOMPARE failing in
        // here would leave only the lambda, skip close() and keep the modal call waiting.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        role = iface->role();
        name = iface->text(QAccessible::Name);
        value = iface->text(QAccessible::Value);
        help = iface->text(QAccessible::Help);
        description = iface->text(QAccessible::Description);
        shownIcon = box->icon();
        iconDrawn = !box->iconPixmap().isNull();
        box->close();
    };
    // Armed before the call, because the call blocks: the timer fires inside the box's own event
    // loop.
    QTimer::singleShot(0, inspect);
    ModalMessageBoxes boxes;
    if (question)
        boxes.confirm(nullptr, caption, text);
    else
        boxes.inform(nullptr, caption, text, icon, reason);
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(name, caption);
    QCOMPARE(value, text);
    QCOMPARE(help, reason); // a screen reader reads the reason with the box
    QCOMPARE(description, kind);
    QCOMPARE(shownIcon, icon);
    QVERIFY(iconDrawn);
}

void TestAccessibility::windowBoxesCarryTheIconOfTheirKind_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QMessageBox::Icon>("icon");
    // The port's failure keeps the information icon it always had.
    QTest::newRow("no such port") << "open COM3" << QMessageBox::Information;
    QTest::newRow("profile that cannot be read") << "load" << QMessageBox::Critical;
    QTest::newRow("profile that cannot be saved") << "save" << QMessageBox::Critical;
}

void TestAccessibility::windowBoxesCarryTheIconOfTheirKind()
{
    QFETCH(QString, command);
    QFETCH(QMessageBox::Icon, icon);
    FormFixture f;
    // Neither path can work: none.ini is never created, and the folder meant for door.ini does not
    // exist in the temporary directory.
    f.loadChoice = f.dir.filePath("none.ini");
    f.saveChoice.path = f.dir.filePath("no folder/door.ini");
    f.form->activateWindow();
    // Shortcuts need the active window, so the keys are sent only once it has become active.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    if (command == "load") {
        QTest::keyClick(f.form.get(), Qt::Key_O, Qt::ControlModifier);
    } else if (command == "save") {
        QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
    } else {
        // The fixture has no COMn entry and no system port here, so opening must fail.
        f.choosePort(3);
        f.clickOpen();
    }
    // Waits for the box to be recorded, and a second one would fail the count. RecordingBoxes
    // returns at once, so nothing has to be closed.
    QTRY_COMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.first().caption, QString("错误提示"));
    QCOMPARE(f.boxes->shown.first().icon, icon);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
