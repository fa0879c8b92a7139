// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/form_com_items.h"
#include "app/vclwidgets.h"
#include "link/writerconnection.h"
#include "protocol/cardlayout.h"
#include "protocol/protocolconstants.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace Vorquell {

// Filling the lists is set-up, not the operator's choice: no change handler may see it.
void TForm_Com::FormCreate()
{
    FillPortList();
    PortReady = false;
    Button_genMcard->setEnabled(false);

    fillNumberList(ComboBox_SectorNum, cardLayouts().front().lastSector(), 0);
    fillNumberList(ComboBox_BlockStartAdr, BlockBytes - 1, 0);
    fillNumberList(ComboBox_BlockEndAdr, BlockBytes - 1, Protocol::MaxRangeBytes - 1);
    fillNumberList(ComboBox_BlockNum, blocksInSector(0) - 1, 0);
    {
        const QSignalBlocker widthBlocker(ComboBox_implusewidth);
        const QSignalBlocker intervalBlocker(ComboBox_impluseinterval);
        // Selecting an index not yet present selects nothing; the selection settles once the list is long
        // enough.
        for (int n = 1; n <= Protocol::MaxPulseUnits; ++n) {
            ComboBox_implusewidth->addItem(QString::number(n));
            ComboBox_implusewidth->setCurrentIndex(itemOfPulseUnits(Protocol::DefaultPulseWidth));
            ComboBox_impluseinterval->addItem(QString::number(n));
            ComboBox_impluseinterval->setCurrentIndex(itemOfPulseUnits(Protocol::DefaultPulseInterval));
        }
    }
}

void TForm_Com::FillPortList()
{
    const QSignalBlocker blocker(ComboBox_ComNum);
    ComboBox_ComNum->clear();
    ComboBox_ComNum->addItem(QStringLiteral(" AUTO "));
    for (int n = 1; n <= HighestPortNumber; ++n) {
        ComboBox_ComNum->addItem(QStringLiteral(" COM") + QString::number(n));
    }
    ComboBox_ComNum->setCurrentIndex(0);
}

} // namespace Vorquell
