// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/formfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

using namespace Vorquell;

// What a screen reader gets from the real window, asked through QAccessible.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void statusBarIsAStatusBarWhosePanelsCanBeRead();
    void listsAndEditBoxesAreNamedByTheLabelBesideThem_data();
    void listsAndEditBoxesAreNamedByTheLabelBesideThem();
    void radioGroupsAndGroupBoxesAreNamedByTheirCaptions();
    void messageBoxesAreReadWithCaptionAndText_data();
    void messageBoxesAreReadWithCaptionAndText();
};

namespace {

// Depth-first search from the window's own interface, the way an assistive tool walks it.
QAccessibleInterface* findByRole(QAccessibleInterface* node, QAccessible::Role role)
{
    if (node->role() == role)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = findByRole(node->child(i), role))
            return found;
    }
    return nullptr;
}

QString labelledBy(QAccessibleInterface* control)
{
    const auto relations = control->relations(QAccessible::Label);
    return relations.isEmpty() ? QString() : relations.first().first->text(QAccessible::Name).trimmed();
}

} // namespace

void TestAccessibility::statusBarIsAStatusBarWhosePanelsCanBeRead()
{
    FormFixture f;
    control<TStatusBar>(f.form, "StatusBar1")->setPanelText(1, "串口打开失败");
    control<TStatusBar>(f.form, "StatusBar1")->setPanelToolTip(1, "没有 COM3：请插好串口设备");

    QAccessibleInterface* bar =
        findByRole(QAccessible::queryAccessibleInterface(f.form.get()), QAccessible::StatusBar);
    QVERIFY(bar);
    QCOMPARE(bar->object(), control<TStatusBar>(f.form, "StatusBar1"));
    QCOMPARE(bar->childCount(), 5);
    const QStringList texts{"端口：", "串口打开失败", "操作状态：", "", ""};
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(bar->child(i)->text(QAccessible::Name), texts.at(i));
    QCOMPARE(bar->child(1)->text(QAccessible::Description), QString("没有 COM3：请插好串口设备"));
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
    auto* widget = f.form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    // Linux readers follow the "labelled by" relation; a list's own name is its current entry there.
    QCOMPARE(labelledBy(iface), name);
    QCOMPARE(widget->accessibleName(), name);
    if (qobject_cast<QLineEdit*>(widget))
        QCOMPARE(iface->text(QAccessible::Name), name);
}

void TestAccessibility::radioGroupsAndGroupBoxesAreNamedByTheirCaptions()
{
    FormFixture f;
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
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // below the text
    QTest::newRow("lock confirmation")
        << true << "Confirm"
        << "选择开启锁定功能将锁定通用读卡器的配置不可更改，请确认是否选择此项操作?" << QString();
    QTest::newRow("failed opening") << false << "错误提示"
                                    << "串口通信错误 "
                                    << "没有 COM2：请插好串口设备。";
}

void TestAccessibility::messageBoxesAreReadWithCaptionAndText()
{
    QFETCH(bool, question);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    QString help;
    std::function<void()> inspect = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            QTimer::singleShot(10, inspect);
            return;
        }
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        role = iface->role();
        name = iface->text(QAccessible::Name);
        value = iface->text(QAccessible::Value);
        help = iface->text(QAccessible::Help);
        box->close();
    };
    QTimer::singleShot(0, inspect);
    ModalMessageBoxes boxes;
    if (question)
        boxes.confirm(nullptr, caption, text);
    else
        boxes.inform(nullptr, caption, text, QMessageBox::Information, reason);
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(name, caption);
    QCOMPARE(value, text);
    QCOMPARE(help, reason); // a screen reader reads the reason with the box
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
