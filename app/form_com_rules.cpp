// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/form_com_items.h"
#include "app/vclwidgets.h"
#include "mastercard/writersession.h"
#include "protocol/cardlayout.h"
#include "protocol/protocolconstants.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace Vorquell {

void TForm_Com::installUpdateRules()
{
    // Qt has no action update event: the dispatcher's about-to-block signal marks the moment
    // the application has handled its input and goes idle.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { runUpdateRules(); });
}

void TForm_Com::runUpdateRules()
{
    // Not inside a wait, not while a modal box is up (the signal fires in their loops too),
    // and not again while the lock confirmation of a run is open.
    if (m_rulesRunning || m_closing || m_session->isBusy() || QApplication::activeModalWidget())
        return;
    m_rulesRunning = true;
    guarded([this] {
        Action_OpenComUpdate();
        Action_BuidCardUpdate();
    });
    m_rulesRunning = false;
}

void TForm_Com::Action_OpenComUpdate()
{
    Action_OpenCom->setEnabled(!PortReady);
    Action_CloseCom->setEnabled(PortReady);
}

void TForm_Com::Action_BuidCardUpdate()
{
    RadioGroup_cardnum->setEnabled(PortReady);
    RadioGroup_outmode->setEnabled(PortReady);

    const bool wiegand = RadioGroup_outmode->ItemIndex() == itemOfFamily(OutputFamily::Wiegand);
    RadioGroup_weigenNum->setEnabled(PortReady && wiegand);
    RadioGroup_ABANum->setEnabled(PortReady && !wiegand);

    RadioGroup_outdatamode0_1->setEnabled(PortReady);
    const bool mode1 = RadioGroup_outdatamode0_1->ItemIndex() == itemOfSource(DataSource::Block);
    const bool dataControls = PortReady && mode1;
    for (QWidget* w : std::initializer_list<QWidget*>{
             GroupBox_DataOrder, ComboBox_SectorNum, ComboBox_BlockNum, ComboBox_BlockStartAdr,
             ComboBox_BlockEndAdr, RadioButton_OrderLow, RadioButton_OrderHigh, RadioGroup_KeyCheck})
        w->setEnabled(dataControls);
    // In Mode0 the key box keeps whatever state it had.
    if (!PortReady || mode1)
        Edit_KeyCheck->setEnabled(dataControls);

    RadioGroup_impluse->setEnabled(PortReady);
    if (PortReady && RadioGroup_impluse->ItemIndex() == itemOfPulse(PulseChoice::Default)) {
        ComboBox_implusewidth->setCurrentIndex(itemOfPulseUnits(Protocol::DefaultPulseWidth));
        ComboBox_implusewidth->setEnabled(false);
        ComboBox_impluseinterval->setCurrentIndex(itemOfPulseUnits(Protocol::DefaultPulseInterval));
        ComboBox_impluseinterval->setEnabled(false);
    } else {
        ComboBox_implusewidth->setEnabled(PortReady);
        ComboBox_impluseinterval->setEnabled(PortReady);
    }

    GroupBox2->setEnabled(PortReady);
    CheckBox_cardflagsave->setEnabled(PortReady);
    RadioGroup_KeySet->setEnabled(PortReady);
    Edit_KeySet->setEnabled(PortReady);

    if (LockConfirmPending) {
        const MessageBoxes::Answer answer = m_environment.messageBoxes->confirm(
            this, QStringLiteral("Confirm"),
            tr("选择开启锁定功能将锁定通用读卡器的配置不可更改，请确认是否选择此项操作?"));
        // Unticking raises the box's click event, which clears the pending flag as well.
        CheckBox_cardflagsave->setChecked(answer == MessageBoxes::Answer::Yes);
        LockConfirmPending = false;
    }
}

void TForm_Com::CheckBox_cardflagsaveClick()
{
    LockConfirmPending = CheckBox_cardflagsave->isChecked();
}

void TForm_Com::RadioGroup_cardnumClick()
{
    // The block list stays as it is until the operator picks a sector.
    fillNumberList(ComboBox_SectorNum, readCardConfiguration().card->lastSector(), 0);
}

void TForm_Com::ComboBox_SectorNumChange()
{
    fillNumberList(ComboBox_BlockNum, blocksInSector(readCardConfiguration().sector) - 1, 0);
}

} // namespace Vorquell
