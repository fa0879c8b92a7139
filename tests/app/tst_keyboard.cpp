// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/issuedrecorddialog.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

using namespace Vorquell;

namespace {

// Keyboard focus belongs to the active window, so the cases call this before they set a focus or
// send a key to QApplication::focusWidget(), which would be null without it.
void activate(QWidget* window)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Turns the focus into text that the stop lists can hold. A focused radio button in a group reads
// like "RadioGroup_cardnum/S50", another control gives its object name, and no focus at all gives
// "(none)". The cast relies on a focusable child of a TRadioGroup being a button.
QString focusName()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("(none)");
    // A group's option is named by its group and its text.
    if (auto* group = qobject_cast<TRadioGroup*>(focused->parentWidget()))
        return group->objectName() + QLatin1Char('/') + static_cast<QAbstractButton*>(focused)->text();
    return focused->objectName();
}

// Where the focus goes from the port list, key by key, until it is back there.
QStringList tabWalk(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList stops;
    // The bound ends a walk that does not come back to the port list. The longest expected list
    // has 19 stops, so 40 leaves room for a surplus stop to show up in the failure message.
    for (int i = 0; i < 40; ++i) {
        // The focused widget is asked for anew on each turn, because the Tab before has moved the
        // focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        const QString name = focusName();
        // Tested before the append, so the port list itself is not among the stops.
        if (name == QLatin1String("ComboBox_ComNum"))
            break;
        stops << name;
    }
    return stops;
}

// Answers the next modal box by a key on its focused button, once it is up.
void answerNextBox(QString& seen, int key = Qt::Key_Return)
{
    // A modal box runs its own event loop inside the key press that opens it, so the answer must
    // be queued before that press. The timer then fires inside the box's loop. The text goes out
    // through a reference: the caller's string must live until the box is answered.
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // No box is up yet, so it looks again after 10 ms, until there is one.
            QTimer::singleShot(10, [&seen, key] { answerNextBox(seen, key); });
            return;
        }
        // Read before the key is sent, since the key closes the box.
        seen = box->text();
        // The key goes where the box has its focus: its one button.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
    });
}

// The window with the real modal boxes, on a program folder of its own.
struct RealBoxes
{
    explicit RealBoxes(QString recordChoice = {})
    {
        FormEnvironment environment;
        environment.programDir = dir.path() + '/';
        // The folder is captured by value: the local environment is gone once the constructor
        // returns, while the form may ask for the port map later.
        environment.portMap = [programDir = environment.programDir] {
            return PortMap(programDir, {});
        };
        // Stands in for the file dialog and returns the given path at once; the default is an
        // empty path.
        environment.chooseIssuedRecord = [recordChoice](QWidget*) {
            return recordChoice;
        };
        environment.waitLimits = FormFixture::QuickLimits;
        form = std::make_unique<TForm_Com>(environment);
        form->show();
    }

    // Declared before the form, so it is destroyed after it, and the program folder exists as long
    // as the window does.
    QTemporaryDir dir;
    std::unique_ptr<TForm_Com> form;
};

} // namespace

// The window by keyboard alone: key events on the focused control of the real window.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order, and a slot ending in _data fills the table for
    // the slot of the same name. Each case builds a window of its own, so none depends on the one
    // before.
    void tabFollowsTheLayoutAndTheTickedOptions_data();
    void tabFollowsTheLayoutAndTheTickedOptions();
    void shiftTabWalksBack();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusComesBackAfterAMessageBox();
    void focusComesBackAfterTheRecordDialogsBox();
    void closingThePortLeavesTheFocusOnOpen();
};

// The stops are written as focusName() gives them. A radio group counts as one stop, at its ticked
// option. The port is open during the walk, and both lists start at Button2, with Button1 in
// neither.
void TestKeyboard::tabFollowsTheLayoutAndTheTickedOptions_data()
{
    QTest::addColumn<bool>("changed"); // Mode1, ABA, custom pulses, key B, high byte first
    QTest::addColumn<QStringList>("stops");
    // Left column top to bottom, then the choices: their left column, then their right one.
    QTest::newRow("start choices") << false
                                   << QStringList{"Button2",
                                                  "Button_genMcard",
                                                  "RadioGroup_cardnum/S50",
                                                  "RadioGroup_outmode/韦根输出",
                                                  "RadioGroup_weigenNum/韦根26",
                                                  "RadioGroup_outdatamode0_1/Mode0：输出卡的序列号",
                                                  "RadioGroup_impluse/缺省值",
                                                  "RadioGroup_KeySet/禁用",
                                                  "Edit_KeySet",
                                                  "CheckBox_cardflagsave"};
    // Mode1 adds the sector, block and byte lists, the byte order and the card key to the walk;
    // the custom pulses add their two lists.
    QTest::newRow("other choices") << true
                                   << QStringList{
                                          "Button2",
                                          "Button_genMcard",
                                          "RadioGroup_cardnum/S50",
                                          "RadioGroup_outmode/ABA输出",
                                          "RadioGroup_ABANum/6H转8D",
                                          "RadioGroup_outdatamode0_1/MOde1：输出卡的扇区密码后，输出扇区数据",
                                          "ComboBox_SectorNum",
                                          "ComboBox_BlockNum",
                                          "ComboBox_BlockStartAdr",
                                          "ComboBox_BlockEndAdr",
                                          "RadioButton_OrderHigh",
                                          "RadioGroup_KeyCheck/密钥B",
                                          "Edit_KeyCheck",
                                          "RadioGroup_impluse/自定义",
                                          "ComboBox_implusewidth",
                                          "ComboBox_impluseinterval",
                                          "RadioGroup_KeySet/禁用",
                                          "Edit_KeySet",
                                          "CheckBox_cardflagsave"};
}

void TestKeyboard::tabFollowsTheLayoutAndTheTickedOptions()
{
    QFETCH(bool, changed);
    QFETCH(QStringList, stops);
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    f.choosePort(1);
    f.clickOpen();
    FormFixture::settle();
    TForm_Com& w = *f.form;
    if (changed) {
        // Items count from 0, so 1 ticks the second option of each group.
        clickItem(control<TRadioGroup>(&w, "RadioGroup_outmode"), 1);
        clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 1);
        clickItem(control<TRadioGroup>(&w, "RadioGroup_impluse"), 1);
        clickItem(control<TRadioGroup>(&w, "RadioGroup_KeyCheck"), 1);
        // Aimed at a point near the left edge, as mouseClick() would otherwise press the middle of
        // the control.
        QTest::mouseClick(control<QRadioButton>(&w, "RadioButton_OrderHigh"), Qt::LeftButton, {},
                          QPoint(6, 8));
        FormFixture::settle();
    }
    activate(&w);
    control<QComboBox>(&w, "ComboBox_ComNum")->setFocus();
    const QStringList walked = tabWalk();
    QVERIFY2(walked == stops, qPrintable(walked.join(" > ")));
}

void TestKeyboard::shiftTabWalksBack()
{
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    f.choosePort(1);
    f.clickOpen();
    FormFixture::settle();
    activate(f.form.get());
    control<QComboBox>(f.form, "ComboBox_ComNum")->setFocus();
    // The forward walk ends on the port list again, which is where the backward one has to start.
    // Neither walk records the port list, so the reversed list can be compared as it is.
    QStringList forward = tabWalk();
    std::reverse(forward.begin(), forward.end());
    QCOMPARE(tabWalk(Qt::ShiftModifier), forward);
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Presses two buttons in turn by the same key: first the one that opens the port, then the one
// that writes the card. One frame at the writer and one recorded box show that a key press counts
// once.
void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    f.choosePort(1);
    activate(f.form.get());
    control<QPushButton>(f.form, "Button1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(f.form->property("PortReady").toBool());
    FormFixture::settle();

    control<QPushButton>(f.form, "Button_genMcard")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_COMPARE(writer.frames.size(), 1);
    QTRY_COMPARE(f.boxes->shown.size(), 1);
}

void TestKeyboard::focusComesBackAfterAMessageBox()
{
    RealBoxes window;
    activate(window.form.get());
    control<QComboBox>(window.form, "ComboBox_ComNum")->setCurrentIndex(3); // COM3: no such port
    control<QPushButton>(window.form, "Button1")->setFocus();
    QString seen;
    // Queued first: the Space below does not return until the box has been closed.
    answerNextBox(seen);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(seen, QString::fromUtf8("串口通信错误 "));
    // The window becomes active again only after the box has gone, so the focus is polled for.
    QTRY_COMPARE(focusName(), QString("Button1"));
}

void TestKeyboard::focusComesBackAfterTheRecordDialogsBox()
{
    QTemporaryDir folder; // a folder cannot be the record
    RealBoxes window(folder.path());
    activate(window.form.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    // The dialog is a window of its own. It must be the active one before its button can take the
    // focus and the key.
    auto* record = qobject_cast<IssuedRecordDialog*>(openDialog(window.form, "issuedRecordDialog"));
    QVERIFY(record);
    QApplication::setActiveWindow(record);
    QTRY_VERIFY(record->isActiveWindow());
    record->chooseButton->setFocus();
    QString seen;
    answerNextBox(seen);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(!seen.isEmpty());
    // The box belongs to the dialog, so the focus must return to the button pressed there and not
    // to the main window.
    QTRY_COMPARE(QApplication::focusWidget(), record->chooseButton);
    QCOMPARE(QApplication::activeWindow(), record);
    record->close();
}

void TestKeyboard::closingThePortLeavesTheFocusOnOpen()
{
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    f.choosePort(1);
    f.clickOpen();
    FormFixture::settle();
    activate(f.form.get());
    // Button2 closes the port. Afterwards the focus is expected on Button1, so that the next key
    // press could open it again.
    control<QPushButton>(f.form, "Button2")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    FormFixture::settle();
    QVERIFY(!f.form->property("PortReady").toBool());
    QCOMPARE(focusName(), QString("Button1"));
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included below
// it.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
