// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/form_com_items.h"
#include "app/vclwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace Vorquell {

namespace {

// The output-mode items: Wiegand first; any other item reads as ABA, as the window always read it.
OutputFamily familyOfItem(int item)
{
    return item == 0 ? OutputFamily::Wiegand : OutputFamily::Aba;
}

// A family's items are its formats in table order; an item that is none gives the first.
const OutputFormat* formatOfItem(OutputFamily family, int item)
{
    const QList<const OutputFormat*> formats = outputFormatsOf(family);
    return formats.value(item, formats.front());
}

// The card items are the table's rows; an item that is none gives the first card.
const CardLayout* cardOfItem(int item)
{
    const CardLayouts& cards = cardLayouts();
    return item >= 0 && item < static_cast<int>(cards.size()) ? &cards[item] : &cards.front();
}

int itemOfCard(const CardLayout* card)
{
    return static_cast<int>(card - cardLayouts().data());
}

// The pulse lists offer 1 to 255.
int unitsOfPulseItem(int item)
{
    return item + 1;
}

} // namespace

int itemOfFamily(OutputFamily family)
{
    return family == OutputFamily::Wiegand ? 0 : 1;
}

int itemOfSource(DataSource source)
{
    return source == DataSource::Block ? 1 : 0;
}

int itemOfPulse(PulseChoice pulse)
{
    return pulse == PulseChoice::Custom ? 1 : 0;
}

int itemOfPulseUnits(int units)
{
    return units - 1;
}

CardConfiguration TForm_Com::readCardConfiguration() const
{
    CardConfiguration c;
    c.card = cardOfItem(RadioGroup_cardnum->ItemIndex());
    const OutputFamily family = familyOfItem(RadioGroup_outmode->ItemIndex());
    const TRadioGroup* formats = family == OutputFamily::Wiegand ? RadioGroup_weigenNum : RadioGroup_ABANum;
    c.format = formatOfItem(family, formats->ItemIndex());
    c.source = RadioGroup_outdatamode0_1->ItemIndex() == itemOfSource(DataSource::Block)
                   ? DataSource::Block
                   : DataSource::SerialNumber;
    c.sector = ComboBox_SectorNum->currentText().toInt();
    // As selected: after S70, sector 35, block 12 and then S50 the list still offers block 12.
    c.block = ComboBox_BlockNum->currentIndex();
    c.keyType = RadioGroup_KeyCheck->ItemIndex() == 1 ? KeyType::B : KeyType::A;
    c.cardKey = Edit_KeyCheck->text();
    c.firstByte = ComboBox_BlockStartAdr->currentIndex();
    c.lastByte = ComboBox_BlockEndAdr->currentIndex();
    c.byteOrder = RadioButton_OrderHigh->isChecked() ? ByteOrder::HighFirst : ByteOrder::LowFirst;
    c.pulse = RadioGroup_impluse->ItemIndex() == itemOfPulse(PulseChoice::Custom) ? PulseChoice::Custom
                                                                                  : PulseChoice::Default;
    c.pulseWidth = unitsOfPulseItem(ComboBox_implusewidth->currentIndex());
    c.pulseInterval = unitsOfPulseItem(ComboBox_impluseinterval->currentIndex());
    c.locked = CheckBox_cardflagsave->isChecked();
    c.passwordEnabled = RadioGroup_KeySet->ItemIndex() == 0;
    c.password = Edit_KeySet->text();
    return c;
}

void TForm_Com::showCardConfiguration(const CardConfiguration& c)
{
    // Lists filled as the card type and then the sector require, the way the operator's
    // clicks would fill them, but with no change handler in between.
    RadioGroup_cardnum->setItemIndex(itemOfCard(c.card));
    fillNumberList(ComboBox_SectorNum, c.card->lastSector(), c.sector);
    fillNumberList(ComboBox_BlockNum, blocksInSector(c.sector) - 1, c.block);

    RadioGroup_outdatamode0_1->setItemIndex(itemOfSource(c.source));
    RadioGroup_outmode->setItemIndex(itemOfFamily(c.format->family));
    // The other family's group shows its first format.
    for (const OutputFamily family : {OutputFamily::Wiegand, OutputFamily::Aba}) {
        TRadioGroup* group = family == OutputFamily::Wiegand ? RadioGroup_weigenNum : RadioGroup_ABANum;
        group->setItemIndex(family == c.format->family ? outputFormatsOf(family).indexOf(c.format) : 0);
    }
    RadioGroup_KeyCheck->setItemIndex(c.keyType == KeyType::B ? 1 : 0);
    ComboBox_BlockStartAdr->setCurrentIndex(c.firstByte);
    ComboBox_BlockEndAdr->setCurrentIndex(c.lastByte);
    (c.byteOrder == ByteOrder::HighFirst ? RadioButton_OrderHigh : RadioButton_OrderLow)->setChecked(true);
    RadioGroup_impluse->setItemIndex(itemOfPulse(c.pulse));
    ComboBox_implusewidth->setCurrentIndex(itemOfPulseUnits(c.pulseWidth));
    ComboBox_impluseinterval->setCurrentIndex(itemOfPulseUnits(c.pulseInterval));
    {
        // Chosen on purpose and shown ticked: no confirmation pops up, at start before any
        // port is open or on loading.
        const QSignalBlocker blocker(CheckBox_cardflagsave);
        CheckBox_cardflagsave->setChecked(c.locked);
        LockConfirmPending = false;
    }
    RadioGroup_KeySet->setItemIndex(c.passwordEnabled ? 0 : 1);
    Edit_KeyCheck->setText(c.cardKey);
    Edit_KeySet->setText(c.password);
}

} // namespace Vorquell
