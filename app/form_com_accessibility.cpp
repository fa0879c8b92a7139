// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace Vorquell {

void TForm_Com::nameControlsByTheirLabels()
{
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {Label1, ComboBox_ComNum},
        {Label4, ComboBox_SectorNum},
        {Label5, ComboBox_BlockNum},
        {Label6, ComboBox_BlockStartAdr},
        {Label7, ComboBox_BlockEndAdr},
        {StaticText1, Edit_KeyCheck},
        {StaticText3, Edit_KeySet},
        {StaticText4, ComboBox_implusewidth},
        {StaticText5, ComboBox_impluseinterval},
    };
    for (const auto& [label, control] : pairs) {
        // The buddy gives the "labelled by" relation that Linux screen readers follow; the
        // name serves the others. "端口号： " is spoken without its trailing blank.
        label->setBuddy(control);
        control->setAccessibleName(label->text().trimmed());
    }
    // The English label is cut to fit its 40 pixels; the spoken name need not be.
    Edit_KeySet->setAccessibleName(tr("密码：", "the password box's spoken name"));
}

} // namespace Vorquell
