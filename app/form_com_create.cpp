#include "form_com_Gencard.h"

#include "exchangelog.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

void addNumbers(QComboBox* list, int first, int last)
{
    for (int n = first; n <= last; ++n) {
        list->addItem(QString::number(n));
    }
}

} // namespace

// Filling the lists is set-up, not the operator's choice: no change handler may see it.
void TForm_Com::FormCreate()
{
    FillPortList();
    PortReady = false;
    Button_genMcard->setEnabled(false);
    m_log->setUp(m_environment.programDir, QDateTime::currentDateTime());

    {
        const QSignalBlocker blocker(ComboBox_SectorNum);
        addNumbers(ComboBox_SectorNum, 0, 15);
        ComboBox_SectorNum->setCurrentIndex(0);
    }
    {
        const QSignalBlocker blocker(ComboBox_BlockStartAdr);
        addNumbers(ComboBox_BlockStartAdr, 0, 15);
        ComboBox_BlockStartAdr->setCurrentIndex(0);
    }
    {
        const QSignalBlocker blocker(ComboBox_BlockEndAdr);
        addNumbers(ComboBox_BlockEndAdr, 0, 15);
        ComboBox_BlockEndAdr->setCurrentIndex(4);
    }
    {
        const QSignalBlocker blocker(ComboBox_BlockNum);
        addNumbers(ComboBox_BlockNum, 0, 3);
        ComboBox_BlockNum->setCurrentIndex(0);
    }
    {
        const QSignalBlocker widthBlocker(ComboBox_implusewidth);
        const QSignalBlocker intervalBlocker(ComboBox_impluseinterval);
        // Selecting an index not yet present selects nothing; the selection settles once the list is long
        // enough.
        for (int n = 1; n <= 255; ++n) {
            ComboBox_implusewidth->addItem(QString::number(n));
            ComboBox_implusewidth->setCurrentIndex(7);
            ComboBox_impluseinterval->addItem(QString::number(n));
            ComboBox_impluseinterval->setCurrentIndex(39);
        }
    }
}

void TForm_Com::FillPortList()
{
    const QSignalBlocker blocker(ComboBox_ComNum);
    ComboBox_ComNum->clear();
    ComboBox_ComNum->addItem(QStringLiteral(" AUTO "));
    for (int n = 1; n <= 12; ++n) {
        ComboBox_ComNum->addItem(QStringLiteral(" COM") + QString::number(n));
    }
    ComboBox_ComNum->setCurrentIndex(0);
}
