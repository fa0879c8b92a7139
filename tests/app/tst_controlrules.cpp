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

QStringList entries(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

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
    Ready()
    {
        f.attach(1, writer.slavePath());
        f.clickOpen();
        FormFixture::settle();
    }
    TForm_Com& w() { return *f.form; }

    FakeWriter writer;
    FormFixture f;
};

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
    FormFixture::settle();
    TForm_Com& w = *f.form;
    for (QWidget* c : std::initializer_list<QWidget*>{w.RadioGroup_cardnum,
                                                      w.RadioGroup_outdatamode0_1,
                                                      w.RadioGroup_outmode,
                                                      w.RadioGroup_weigenNum,
                                                      w.RadioGroup_ABANum,
                                                      w.GroupBox_DataOrder,
                                                      w.ComboBox_SectorNum,
                                                      w.ComboBox_BlockNum,
                                                      w.ComboBox_BlockStartAdr,
                                                      w.ComboBox_BlockEndAdr,
                                                      w.RadioButton_OrderHigh,
                                                      w.RadioButton_OrderLow,
                                                      w.GroupBox2,
                                                      w.CheckBox_cardflagsave,
                                                      w.RadioGroup_KeyCheck,
                                                      w.Edit_KeyCheck,
                                                      w.RadioGroup_KeySet,
                                                      w.Edit_KeySet,
                                                      w.RadioGroup_impluse,
                                                      w.ComboBox_implusewidth,
                                                      w.ComboBox_impluseinterval,
                                                      w.Button_genMcard,
                                                      w.Button2})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    for (QWidget* c : std::initializer_list<QWidget*>{w.ComboBox_ComNum, w.Button1, w.Label1, w.StaticText1,
                                                      w.StaticText2, w.StaticText3, w.StaticText4})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(w.Action_OpenCom->isEnabled());
    QVERIFY(!w.Action_CloseCom->isEnabled());
}

void TestControlRules::defaultEnabledSetAfterOpening()
{
    Ready r;
    TForm_Com& w = r.w();
    QVERIFY(w.PortReady);
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.RadioGroup_cardnum, w.RadioGroup_outmode, w.RadioGroup_outdatamode0_1, w.RadioGroup_weigenNum,
             w.RadioGroup_impluse, w.GroupBox2, w.CheckBox_cardflagsave, w.RadioGroup_KeySet, w.Edit_KeySet,
             w.Button2})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.RadioGroup_ABANum, w.GroupBox_DataOrder, w.ComboBox_SectorNum, w.ComboBox_BlockNum,
             w.ComboBox_BlockStartAdr, w.ComboBox_BlockEndAdr, w.RadioButton_OrderHigh,
             w.RadioButton_OrderLow, w.RadioGroup_KeyCheck, w.Edit_KeyCheck, w.ComboBox_implusewidth,
             w.ComboBox_impluseinterval, w.Button1})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));

    clickItem(w.RadioGroup_outmode, 1);
    QVERIFY(w.RadioGroup_ABANum->isEnabled());
    QVERIFY(!w.RadioGroup_weigenNum->isEnabled());
}

void TestControlRules::mode0AfterMode1LeavesTheKeyBoxEnabled()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(w.RadioGroup_outdatamode0_1, 1);
    QVERIFY(w.Edit_KeyCheck->isEnabled());
    QVERIFY(w.ComboBox_SectorNum->isEnabled());
    QVERIFY(w.RadioGroup_KeyCheck->isEnabled());
    clickItem(w.RadioGroup_outdatamode0_1, 0);
    QVERIFY(w.Edit_KeyCheck->isEnabled());
    QVERIFY(!w.RadioGroup_KeyCheck->isEnabled());
    QVERIFY(!w.GroupBox_DataOrder->isEnabled());
    QVERIFY(!w.ComboBox_BlockEndAdr->isEnabled());
}

void TestControlRules::defaultPulseSnapsBack()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(w.RadioGroup_impluse, 1);
    QVERIFY(w.ComboBox_implusewidth->isEnabled());
    pickWithKeys(w.ComboBox_implusewidth, 19);
    QCOMPARE(w.ComboBox_implusewidth->currentText(), QString("20"));
    clickItem(w.RadioGroup_impluse, 0);
    QCOMPARE(w.ComboBox_implusewidth->currentText(), QString("8"));
    QCOMPARE(w.ComboBox_impluseinterval->currentText(), QString("40"));
    QVERIFY(!w.ComboBox_implusewidth->isEnabled());
    QVERIFY(!w.ComboBox_impluseinterval->isEnabled());
}

void TestControlRules::closingKeepsSelections()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(w.RadioGroup_outdatamode0_1, 1);
    clickItem(w.RadioGroup_impluse, 1);
    pickWithKeys(w.ComboBox_impluseinterval, 99);
    clickItem(w.RadioGroup_cardnum, 1);
    pickWithKeys(w.ComboBox_SectorNum, 33);
    QTest::mouseClick(w.RadioButton_OrderHigh, Qt::LeftButton, {},
                      QPoint(6, w.RadioButton_OrderHigh->height() / 2));
    r.f.clickClose();
    FormFixture::settle();
    QVERIFY(!w.RadioGroup_outdatamode0_1->isEnabled());
    QVERIFY(!w.ComboBox_impluseinterval->isEnabled());
    QCOMPARE(w.RadioGroup_outdatamode0_1->ItemIndex(), 1);
    QCOMPARE(w.RadioGroup_impluse->ItemIndex(), 1);
    QCOMPARE(w.ComboBox_impluseinterval->currentText(), QString("100"));
    QCOMPARE(w.ComboBox_SectorNum->currentText(), QString("33"));
    QCOMPARE(w.ComboBox_BlockNum->count(), 16);
    QVERIFY(w.RadioButton_OrderHigh->isChecked());
    QVERIFY(!w.RadioButton_OrderLow->isChecked());
}

void TestControlRules::cardTypeRefillsSectorsButNotBlocks()
{
    Ready r;
    TForm_Com& w = r.w();
    clickItem(w.RadioGroup_outdatamode0_1, 1);
    clickItem(w.RadioGroup_cardnum, 1);
    QCOMPARE(entries(w.ComboBox_SectorNum), numbers(39));
    pickWithKeys(w.ComboBox_SectorNum, 35);
    pickWithKeys(w.ComboBox_BlockNum, 12);
    QCOMPARE(w.ComboBox_BlockNum->currentText(), QString("12"));
    clickItem(w.RadioGroup_cardnum, 0);
    QCOMPARE(entries(w.ComboBox_SectorNum), numbers(15));
    QCOMPARE(w.ComboBox_SectorNum->currentText(), QString("0"));
    QCOMPARE(entries(w.ComboBox_BlockNum), numbers(15));
    QCOMPARE(w.ComboBox_BlockNum->currentText(), QString("12"));
    // The record carries the block as selected, in sector 0.
    const QByteArray record = encodeCardConfiguration(w.readCardConfiguration()).value();
    QCOMPARE(record.mid(RecordOffset::SectorNumber, 2), QByteArray::fromHex("000C"));
    // Re-clicking the selected card type raises nothing.
    pickWithKeys(w.ComboBox_SectorNum, 5);
    clickItem(w.RadioGroup_cardnum, 0);
    QCOMPARE(w.ComboBox_SectorNum->currentText(), QString("5"));
    QCOMPARE(entries(w.ComboBox_BlockNum), numbers(3));
}

void TestControlRules::sectorDecidesTheBlockList_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<int>("lastBlock");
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
    clickItem(w.RadioGroup_outdatamode0_1, 1);
    clickItem(w.RadioGroup_cardnum, 1);
    pickWithKeys(w.ComboBox_BlockNum, 2);
    pickWithKeys(w.ComboBox_SectorNum, sector);
    QCOMPARE(entries(w.ComboBox_BlockNum), numbers(lastBlock));
    QCOMPARE(w.ComboBox_BlockNum->currentIndex(), 0);
}

void TestControlRules::lockAnsweredYesIsCarriedInTheRecord()
{
    Ready r;
    TForm_Com& w = r.w();
    r.f.boxes->confirmAnswer = MessageBoxes::Answer::Yes;
    QTest::mouseClick(w.CheckBox_cardflagsave, Qt::LeftButton, {}, QPoint(6, 8));
    FormFixture::settle();
    QCOMPARE(r.f.boxes->confirmations,
             QStringList{QString::fromUtf8(
                 "Confirm|选择开启锁定功能将锁定通用读卡器的配置不可更改，请确认是否选择此项操作?")});
    QVERIFY(w.CheckBox_cardflagsave->isChecked());
    QVERIFY(!w.LockConfirmPending);
    FormFixture::settle();
    QCOMPARE(r.f.boxes->confirmations.size(), 1);
    const QByteArray record = encodeCardConfiguration(w.readCardConfiguration()).value();
    QCOMPARE(static_cast<quint8>(record.at(RecordOffset::LockFlag)), RecordValue::Locked);

    // Removing the tick never asks.
    QTest::mouseClick(w.CheckBox_cardflagsave, Qt::LeftButton, {}, QPoint(6, 8));
    FormFixture::settle();
    QCOMPARE(r.f.boxes->confirmations.size(), 1);
    QVERIFY(!w.CheckBox_cardflagsave->isChecked());
}

void TestControlRules::lockAnsweredNoIsUntickedWithoutASecondQuestion()
{
    Ready r;
    TForm_Com& w = r.w();
    r.f.boxes->confirmAnswer = MessageBoxes::Answer::No;
    QTest::keyClick(w.CheckBox_cardflagsave, Qt::Key_Space);
    FormFixture::settle();
    FormFixture::settle();
    QCOMPARE(r.f.boxes->confirmations.size(), 1);
    QVERIFY(!w.CheckBox_cardflagsave->isChecked());
    QVERIFY(!w.LockConfirmPending);
    const QByteArray record = encodeCardConfiguration(w.readCardConfiguration()).value();
    QCOMPARE(static_cast<quint8>(record.at(RecordOffset::LockFlag)), RecordValue::Unlocked);
}

void TestControlRules::rulesWaitForAModalBoxToClose()
{
    Ready r;
    TForm_Com& w = r.w();
    bool disabledWhileModal = false;
    QTimer::singleShot(0, &w, [&] {
        QDialog modal(&w);
        QTimer::singleShot(0, &modal, [&] {
            w.RadioGroup_outmode->setItemIndex(1);
            FormFixture::settle();
            disabledWhileModal = !w.RadioGroup_ABANum->isEnabled();
            modal.reject();
        });
        modal.exec();
    });
    FormFixture::settle(100);
    QVERIFY(disabledWhileModal);
    QVERIFY(w.RadioGroup_ABANum->isEnabled());
}

void TestControlRules::rulesDoNotRunDuringAWait()
{
    Ready r;
    TForm_Com& w = r.w();
    r.writer.probeAnswer = {{400, QByteArray::fromHex("15")}};
    bool disabledDuringWait = false;
    QTimer::singleShot(100, &w, [&] {
        w.RadioGroup_outmode->setItemIndex(1);
        FormFixture::settle();
        disabledDuringWait = w.session().isBusy() && !w.RadioGroup_ABANum->isEnabled();
    });
    r.f.clickGenerate();
    QVERIFY(disabledDuringWait);
    FormFixture::settle();
    QVERIFY(w.RadioGroup_ABANum->isEnabled());
}

QTEST_MAIN(TestControlRules)
#include "tst_controlrules.moc"
