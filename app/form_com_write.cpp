#include "form_com_Gencard.h"
#include "vclwidgets.h"
#include "writetransaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class WindowWriteHost : public WriteTransactionHost
{
public:
    WindowWriteHost(TForm_Com& form, std::function<void(const QString&)> inform)
        : m_form(form), m_inform(std::move(inform))
    {
    }

    void setGenerateEnabled(bool enabled) override { m_form.Button_genMcard->setEnabled(enabled); }
    void setResultPanel(const QString& text) override { m_form.StatusBar1->setPanelText(3, text); }
    void showInformation(const QString& text) override { m_inform(text); }
    bool portReady() const override { return m_form.PortReady; }

private:
    TForm_Com& m_form;
    std::function<void(const QString&)> m_inform;
};

} // namespace

ConfigChoices TForm_Com::ReadConfigChoices() const
{
    ConfigChoices c;
    c.dataModeIndex = RadioGroup_outdatamode0_1->ItemIndex();
    c.outModeIndex = RadioGroup_outmode->ItemIndex();
    c.wiegandIndex = RadioGroup_weigenNum->ItemIndex();
    c.abaIndex = RadioGroup_ABANum->ItemIndex();
    c.sectorText = ComboBox_SectorNum->currentText();
    c.sectorIndex = ComboBox_SectorNum->currentIndex();
    c.blockIndex = ComboBox_BlockNum->currentIndex();
    c.keyTypeIndex = RadioGroup_KeyCheck->ItemIndex();
    c.cardKey = Edit_KeyCheck->text();
    c.rangeStartIndex = ComboBox_BlockStartAdr->currentIndex();
    c.rangeEndIndex = ComboBox_BlockEndAdr->currentIndex();
    c.highByteFirst = RadioButton_OrderHigh->isChecked();
    c.pulseWidthIndex = ComboBox_implusewidth->currentIndex();
    c.pulseIntervalIndex = ComboBox_impluseinterval->currentIndex();
    c.locked = CheckBox_cardflagsave->isChecked();
    c.configPassword = Edit_KeySet->text();
    c.passwordSetIndex = RadioGroup_KeySet->ItemIndex();
    return c;
}

void TForm_Com::Action_BuidCardExecute()
{
    WindowWriteHost host(*this,
                         [this](const QString& text) { showInformation(QStringLiteral("信息提示"), text); });
    WriteTransaction transaction(*m_exchange, *m_log, host);
    try {
        transaction.run(ReadConfigChoices());
    } catch (...) {
        // The command ends here and the error is reported; the button comes back only
        // while the writer is still connected.
        if (PortReady)
            Button_genMcard->setEnabled(true);
        throw;
    }
}
