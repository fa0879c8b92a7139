// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configrecord.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Vorquell;

namespace {

// Gives the texts in list order, so a single comparison covers content, order and count.
QStringList entries(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// The last number is included: numbers(3) is "0", "1", "2", "3", and numbers(15) has 16 entries.
QStringList numbers(int last)
{
    QStringList items;
    for (int i = 0; i <= last; ++i)
        items << QString::number(i);
    return items;
}

} // namespace

// A window whose writer is connected on COM1 and whose rules have run.
struct Ready
{
    // The COM1 link has to exist before the click that opens the port. The settle afterwards lets
    // the update rules run; without it a test would see the controls as they were before the port
    // opened.
    Ready()
    {
        f.attach(1, writer.slavePath());
        f.clickOpen();
        FormFixture::settle();
    }
    TForm_Com& w() { return *f.form; }

    // Declared before the fixture, so it is built first, in time to give its path, and destroyed
    // last, after the window that has its terminal open.
    FakeWriter writer;
    FormFixture f;
};

// Every test builds a window of its own, so no selection, answer or recorded box carries over from
// one to the next.
class TestControlRules : public QObject
{
    Q_OBJECT

private slots:
    void everythingButThePortControlsIsDisabledAtStart();
    void defaultEnabledSetAfterOpening();
    void mode0AfterMode1LeavesTheKeyBoxEnabled();
    void defaultPulseSnapsBack();
    void closingKeepsSelections();
    void cardTypeRefillsSectorsButNotBlocks();
    void sectorDecidesTheBlockList_data();
    void sectorDecidesTheBlockList();
    void lockAnsweredYesIsCarriedInTheRecord();
    void lockAnsweredNoIsUntickedWithoutASecondQuestion();
    void rulesWaitForAModalBoxToClose();
    void rulesDoNotRunDuringAWait();
};

void TestControlRules::everythingButThePortControlsIsDisabledAtStart()
{
    FormFixture f;
    // Lets the rules run once, so the checks cover the state they settle on and not just the one
    // the window was built with.
    FormFixture::settle();
    TForm_Com& w = *f.form;
    // The element type is spelled out because the controls are of different classes and no common
    // type could be deduced. Children are listed beside their groups, so each is checked by
    // itself, and the message names the one that fails.
    for (QWidget* c : std::initializer_list<QWidget*>{control<TRadioGroup>(&w, "RadioGroup_cardnum"),
                                                      control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"),
                                                      control<TRadioGroup>(&w, "RadioGroup_outmode"),
                                                      control<TRadioGroup>(&w, "RadioGroup_weigenNum"),
                                                      control<TRadioGroup>(&w, "RadioGroup_ABANum"),
                                                      control<QGroupBox>(&w, "GroupBox_DataOrder"),
                                                      control<QComboBox>(&w, "ComboBox_SectorNum"),
                                                      control<QComboBox>(&w, "ComboBox_BlockNum"),
                                                      control<QComboBox>(&w, "ComboBox_BlockStartAdr"),
                                                      control<QComboBox>(&w, "ComboBox_BlockEndAdr"),
                                                      control<QRadioButton>(&w, "RadioButton_OrderHigh"),
                                                      control<QRadioButton>(&w, "RadioButton_OrderLow"),
                                                      control<QGroupBox>(&w, "GroupBox2"),
                                                      control<QCheckBox>(&w, "CheckBox_cardflagsave"),
                                                      control<TRadioGroup>(&w, "RadioGroup_KeyCheck"),
                                                      control<QLineEdit>(&w, "Edit_KeyCheck"),
                                                      control<TRadioGroup>(&w, "RadioGroup_KeySet"),
                                                      control<QLineEdit>(&w, "Edit_KeySet"),
                                                      control<TRadioGroup>(&w, "RadioGroup_impluse"),
                                                      control<QComboBox>(&w, "ComboBox_implusewidth"),
                                                      control<QComboBox>(&w, "ComboBox_impluseinterval"),
                                                      control<QPushButton>(&w, "Button_genMcard"),
                                                      control<QPushButton>(&w, "Button2")})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    for (QWidget* c : std::initializer_list<QWidget*>{
             control<QComboBox>(&w, "ComboBox_ComNum"), control<QPushButton>(&w, "Button1"),
             control<QLabel>(&w, "Label1"), control<QLabel>(&w, "StaticText1"),
             control<QLabel>(&w, "StaticText2"), control<QLabel>(&w, "StaticText3"),
             control<QLabel>(&w, "StaticText4")})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    // The menu actions have to agree with the buttons: opening is possible, closing is not.
    QVERIFY(control<QAction>(&w, "Action_OpenCom")->isEnabled());
    QVERIFY(!control<QAction>(&w, "Action_CloseCom")->isEnabled());
}

void TestControlRules::defaultEnabledSetAfterOpening()
{
    Ready r;
    TForm_Com& w = r.w();
    // A property that does not exist reads as false, so this fails as well if the window stops
    // offering it under that name.
    QVERIFY(w.property("PortReady").toBool());
    for (QWidget* c : std::initializer_list<QWidget*>{
             control<TRadioGroup>(&w, "RadioGroup_cardnum"), control<TRadioGroup>(&w, "RadioGroup_outmode"),
             control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"),
             control<TRadioGroup>(&w, "RadioGroup_weigenNum"), control<TRadioGroup>(&w, "RadioGroup_impluse"),
             control<QGroupBox>(&w, "GroupBox2"), control<QCheckBox>(&w, "CheckBox_cardflagsave"),
             control<TRadioGroup>(&w, "RadioGroup_KeySet"), control<QLineEdit>(&w, "Edit_KeySet"),
             control<QPushButton>(&w, "Button2")})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    // Button1 has changed sides: with the port open it is disabled and Button2 is enabled, the
    // reverse of the state at start.
    for (QWidget* c : std::initializer_list<QWidget*>{
             control<TRadioGroup>(&w, "RadioGroup_ABANum"), control<QGroupBox>(&w, "GroupBox_DataOrder"),
             control<QComboBox>(&w, "ComboBox_SectorNum"), control<QComboBox>(&w, "ComboBox_BlockNum"),
             control<QComboBox>(&w, "ComboBox_BlockStartAdr"), control<QComboBox>(&w, "ComboBox_BlockEndAdr"),
             control<QRadioButton>(&w, "RadioButton_OrderHigh"),
             control<QRadioButton>(&w, "RadioButton_OrderLow"),
             control<TRadioGroup>(&w, "RadioGroup_KeyCheck"), control<QLineEdit>(&w, "Edit_KeyCheck"),
             control<QComboBox>(&w, "ComboBox_implusewidth"),
             control<QComboBox>(&w, "ComboBox_impluseinterval"), control<QPushButton>(&w, "Button1")})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));

    // Choice 1 swaps the two parameter groups: ABA becomes available and Weigen is switched off,
    // so just one of them can be set at a time.
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outmode"), 1);
    QVERIFY(control<TRadioGroup>(&w, "RadioGroup_ABANum")->isEnabled());
    QVERIFY(!control<TRadioGroup>(&w, "RadioGroup_weigenNum")->isEnabled());
}

void TestControlRules::mode0AfterMode1LeavesTheKeyBoxEnabled()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 1);
    QVERIFY(control<QLineEdit>(&w, "Edit_KeyCheck")->isEnabled());
    QVERIFY(control<QComboBox>(&w, "ComboBox_SectorNum")->isEnabled());
    QVERIFY(control<TRadioGroup>(&w, "RadioGroup_KeyCheck")->isEnabled());
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 0);
    // The key box is the exception. Going back to choice 0 disables the key group, the data block
    // group and the end address, but the box stays enabled, although it is disabled right after
    // opening. Its state therefore depends on what was chosen before, and this test holds that
    // behaviour in place.
    QVERIFY(control<QLineEdit>(&w, "Edit_KeyCheck")->isEnabled());
    QVERIFY(!control<TRadioGroup>(&w, "RadioGroup_KeyCheck")->isEnabled());
    QVERIFY(!control<QGroupBox>(&w, "GroupBox_DataOrder")->isEnabled());
    QVERIFY(!control<QComboBox>(&w, "ComboBox_BlockEndAdr")->isEnabled());
}

void TestControlRules::defaultPulseSnapsBack()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(control<TRadioGroup>(&w, "RadioGroup_impluse"), 1);
    QVERIFY(control<QComboBox>(&w, "ComboBox_implusewidth")->isEnabled());
    // Home and then 19 times Down reaches index 19, whose text is "20": the entries run one ahead
    // of their index.
    pickWithKeys(control<QComboBox>(&w, "ComboBox_implusewidth"), 19);
    QCOMPARE(control<QComboBox>(&w, "ComboBox_implusewidth")->currentText(), QString("20"));
    // Choice 0 puts back 8 and 40 and disables both lists. Only the width had been moved, from "8"
    // to "20", so it is the width that proves the reset; the interval shows the default it belongs
    // with.
    clickItem(control<TRadioGroup>(&w, "RadioGroup_impluse"), 0);
    QCOMPARE(control<QComboBox>(&w, "ComboBox_implusewidth")->currentText(), QString("8"));
    QCOMPARE(control<QComboBox>(&w, "ComboBox_impluseinterval")->currentText(), QString("40"));
    QVERIFY(!control<QComboBox>(&w, "ComboBox_implusewidth")->isEnabled());
    QVERIFY(!control<QComboBox>(&w, "ComboBox_impluseinterval")->isEnabled());
}

void TestControlRules::closingKeepsSelections()
{
    Ready r;
    TForm_Com& w = r.w();
    // This choice comes first because the sector list is disabled without it, and a disabled list
    // would not take the keys sent further down.
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 1);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_impluse"), 1);
    pickWithKeys(control<QComboBox>(&w, "ComboBox_impluseinterval"), 99);
    // The card type has to be chosen before the sector: with choice 0 the sectors end at 15, and a
    // later change of type would refill the list and lose sector 33.
    clickItem(control<TRadioGroup>(&w, "RadioGroup_cardnum"), 1);
    pickWithKeys(control<QComboBox>(&w, "ComboBox_SectorNum"), 33);
    // This button does not belong to a TRadioGroup, so clickItem cannot be used; the click goes to
    // the indicator in the same way, 6 pixels in at half the height.
    QTest::mouseClick(control<QRadioButton>(&w, "RadioButton_OrderHigh"), Qt::LeftButton, {},
                      QPoint(6, control<QRadioButton>(&w, "RadioButton_OrderHigh")->height() / 2));
    r.f.clickClose();
    FormFixture::settle();
    QVERIFY(!control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1")->isEnabled());
    QVERIFY(!control<QComboBox>(&w, "ComboBox_impluseinterval")->isEnabled());
    QCOMPARE(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1")->ItemIndex(), 1);
    QCOMPARE(control<TRadioGroup>(&w, "RadioGroup_impluse")->ItemIndex(), 1);
    // Index 99 is the text "100", again one ahead.
    QCOMPARE(control<QComboBox>(&w, "ComboBox_impluseinterval")->currentText(), QString("100"));
    QCOMPARE(control<QComboBox>(&w, "ComboBox_SectorNum")->currentText(), QString("33"));
    // Sector 33 is one of those with 16 blocks. Closing must neither refill the list nor cut it
    // back to 4.
    QCOMPARE(control<QComboBox>(&w, "ComboBox_BlockNum")->count(), 16);
    QVERIFY(control<QRadioButton>(&w, "RadioButton_OrderHigh")->isChecked());
    QVERIFY(!control<QRadioButton>(&w, "RadioButton_OrderLow")->isChecked());
}

void TestControlRules::cardTypeRefillsSectorsButNotBlocks()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 1);
    clickItem(control<TRadioGroup>(&w, "RadioGroup_cardnum"), 1);
    QCOMPARE(entries(control<QComboBox>(&w, "ComboBox_SectorNum")), numbers(39));
    // Sector 35 lists blocks 0 to 15, which is what makes block 12 available in the next step.
    pickWithKeys(control<QComboBox>(&w, "ComboBox_SectorNum"), 35);
    pickWithKeys(control<QComboBox>(&w, "ComboBox_BlockNum"), 12);
    QCOMPARE(control<QComboBox>(&w, "ComboBox_BlockNum")->currentText(), QString("12"));
    clickItem(control<TRadioGroup>(&w, "RadioGroup_cardnum"), 0);
    QCOMPARE(entries(control<QComboBox>(&w, "ComboBox_SectorNum")), numbers(15));
    QCOMPARE(control<QComboBox>(&w, "ComboBox_SectorNum")->currentText(), QString("0"));
    // The refill moves the sector to 0 but leaves the blocks alone: all 16 entries and block 12
    // remain, though a sector below 32 picked by hand lists only 0 to 3.
    QCOMPARE(entries(control<QComboBox>(&w, "ComboBox_BlockNum")), numbers(15));
    QCOMPARE(control<QComboBox>(&w, "ComboBox_BlockNum")->currentText(), QString("12"));
    // The record carries the block as selected, in sector 0.
    const QByteArray record = encodeCardConfiguration(w.readCardConfiguration()).value();
    // Two bytes are compared, the sector and then the block: 00 for sector 0 and 0C for block 12.
    QCOMPARE(record.mid(RecordOffset::SectorNumber, 2), QByteArray::fromHex("000C"));
    // Re-clicking the selected card type raises nothing.
    pickWithKeys(control<QComboBox>(&w, "ComboBox_SectorNum"), 5);
    // This choice is already selected, so nothing changes and nothing is refilled; a refill would
    // have put the sector back to "0". The four blocks come from picking sector 5 by hand just
    // before.
    clickItem(control<TRadioGroup>(&w, "RadioGroup_cardnum"), 0);
    QCOMPARE(control<QComboBox>(&w, "ComboBox_SectorNum")->currentText(), QString("5"));
    QCOMPARE(entries(control<QComboBox>(&w, "ComboBox_BlockNum")), numbers(3));
}

void TestControlRules::sectorDecidesTheBlockList_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<int>("lastBlock");
    // Sectors 31 and 32 stand on both sides of the step from 4 to 16 blocks; 39 is the last sector
    // of the longer list.
    QTest::newRow("sector 31") << 31 << 3;
    QTest::newRow("sector 32") << 32 << 15;
    QTest::newRow("sector 39") << 39 << 15;
}

void TestControlRules::sectorDecidesTheBlockList()
{
    QFETCH(int, sector);
    QFETCH(int, lastBlock);
    Ready r;
    TForm_Com& w = r.w();
    clickItem(control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1"), 1);
    // Needed for all three rows, since the shorter sector list ends at 15.
    clickItem(control<TRadioGroup>(&w, "RadioGroup_cardnum"), 1);
    // Block 2 is picked first so that index 0 at the end proves a reset. It exists in the short
    // list and in the long one, so it could have been kept in either case.
    pickWithKeys(control<QComboBox>(&w, "ComboBox_BlockNum"), 2);
    // The keys pass through each sector on the way, so the block list has to match the one they
    // stop at, not one they crossed.
    pickWithKeys(control<QComboBox>(&w, "ComboBox_SectorNum"), sector);
    QCOMPARE(entries(control<QComboBox>(&w, "ComboBox_BlockNum")), numbers(lastBlock));
    QCOMPARE(control<QComboBox>(&w, "ComboBox_BlockNum")->currentIndex(), 0);
}

void TestControlRules::lockAnsweredYesIsCarriedInTheRecord()
{
    Ready r;
    TForm_Com& w = r.w();
    // Set before the click, because RecordingBoxes returns whatever stands here at the moment the
    // question is asked.
    r.f.boxes->confirmAnswer = MessageBoxes::Answer::Yes;
    QTest::mouseClick(control<QCheckBox>(&w, "CheckBox_cardflagsave"), Qt::LeftButton, {}, QPoint(6, 8));
    FormFixture::settle();
    // RecordingBoxes joins caption and text with a bar, so one string checks both, and the list
    // having a single entry shows that the question came once.
    QCOMPARE(r.f.boxes->confirmations,
             QStringList{QString::fromUtf8(
                 "Confirm|选择开启锁定功能将锁定通用读卡器的配置不可更改，请确认是否选择此项操作?")});
    QVERIFY(control<QCheckBox>(&w, "CheckBox_cardflagsave")->isChecked());
    QVERIFY(!w.property("LockConfirmPending").toBool());
    // Another idle moment with the tick still set: the rules run again and must not repeat the
    // question.
    FormFixture::settle();
    QCOMPARE(r.f.boxes->confirmations.size(), 1);
    const QByteArray record = encodeCardConfiguration(w.readCardConfiguration()).value();
    // The record holds plain chars, which may be signed, so the byte is made unsigned before it is
    // compared.
    QCOMPARE(static_cast<quint8>(record.at(RecordOffset::LockFlag)), RecordValue::Locked);

    // Removing the tick never asks.
    QTest::mouseClick(control<QCheckBox>(&w, "CheckBox_cardflagsave"), Qt::LeftButton, {}, QPoint(6, 8));
    FormFixture::settle();
    // Still one question in total; a question on unticking would make it two.
    QCOMPARE(r.f.boxes->confirmations.size(), 1);
    QVERIFY(!control<QCheckBox>(&w, "CheckBox_cardflagsave")->isChecked());
}

void TestControlRules::lockAnsweredNoIsUntickedWithoutASecondQuestion()
{
    Ready r;
    TForm_Com& w = r.w();
    r.f.boxes->confirmAnswer = MessageBoxes::Answer::No;
    // The keyboard is used here, so both ways of ticking the box are covered between the two lock
    // tests.
    QTest::keyClick(control<QCheckBox>(&w, "CheckBox_cardflagsave"), Qt::Key_Space);
    FormFixture::settle();
    // The second pass gives the rules a chance to react to the tick having been taken away again,
    // which must not lead to another question.
    FormFixture::settle();
    QCOMPARE(r.f.boxes->confirmations.size(), 1);
    QVERIFY(!control<QCheckBox>(&w, "CheckBox_cardflagsave")->isChecked());
    QVERIFY(!w.property("LockConfirmPending").toBool());
    const QByteArray record = encodeCardConfiguration(w.readCardConfiguration()).value();
    QCOMPARE(static_cast<quint8>(record.at(RecordOffset::LockFlag)), RecordValue::Unlocked);
}

void TestControlRules::rulesWaitForAModalBoxToClose()
{
    Ready r;
    TForm_Com& w = r.w();
    // Starts as false, so the test also fails if the code inside the dialog never runs.
    bool disabledWhileModal = false;
    QTimer::singleShot(0, &w, [&] {
        QDialog modal(&w);
        // The inner timer is set before exec() blocks and fires in the dialog's own loop, so its
        // code runs while the dialog is open.
        QTimer::singleShot(0, &modal, [&] {
            // Set by code, since the modal dialog keeps mouse clicks from reaching the window
            // behind it.
            control<TRadioGroup>(&w, "RadioGroup_outmode")->setItemIndex(1);
            FormFixture::settle();
            // The settle above would normally let the rules enable this group. That it is still
            // disabled shows they held back because of the dialog.
            disabledWhileModal = !control<TRadioGroup>(&w, "RadioGroup_ABANum")->isEnabled();
            modal.reject();
        });
        modal.exec();
    });
    // Leaves time for all of it: the inner settle takes about 30 ms of the 100, and the rest lets
    // the rules run once the dialog is gone.
    FormFixture::settle(100);
    QVERIFY(disabledWhileModal);
    // No further input was given, so the choice made behind the dialog was picked up later and not
    // lost.
    QVERIFY(control<TRadioGroup>(&w, "RadioGroup_ABANum")->isEnabled());
}

void TestControlRules::rulesDoNotRunDuringAWait()
{
    Ready r;
    TForm_Com& w = r.w();
    r.writer.probeAnswer = {{400, QByteArray::fromHex("15")}};
    bool disabledDuringWait = false;
    // The look has to fall inside the wait started by the click below. QuickLimits ends a wait at
    // 300 ms, while this begins at 100 ms and its settle is over at about 130 ms.
    QTimer::singleShot(100, &w, [&] {
        control<TRadioGroup>(&w, "RadioGroup_outmode")->setItemIndex(1);
        FormFixture::settle();
        // Busy is checked together with the group, because a disabled group proves nothing unless
        // the wait is still going on at that moment.
        disabledDuringWait =
            w.session().isBusy() && !control<TRadioGroup>(&w, "RadioGroup_ABANum")->isEnabled();
    });
    r.f.clickGenerate();
    // Read with no settle in between, so the timer must have fired while the click was being
    // handled.
    QVERIFY(disabledDuringWait);
    // With the wait over, one idle moment is enough for the rules to catch up with the choice made
    // during it.
    FormFixture::settle();
    QVERIFY(control<TRadioGroup>(&w, "RadioGroup_ABANum")->isEnabled());
}

QTEST_MAIN(TestControlRules)
#include "tst_controlrules.moc"
