// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com_accessibility.h"

#include "app/form_com.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace Vorquell {

void nameControlsByTheirLabels(TForm_Com& form)
{
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {form.Label1, form.ComboBox_ComNum},
        {form.Label4, form.ComboBox_SectorNum},
        {form.Label5, form.ComboBox_BlockNum},
        {form.Label6, form.ComboBox_BlockStartAdr},
        {form.Label7, form.ComboBox_BlockEndAdr},
        {form.StaticText1, form.Edit_KeyCheck},
        {form.StaticText3, form.Edit_KeySet},
        {form.StaticText4, form.ComboBox_implusewidth},
        {form.StaticText5, form.ComboBox_impluseinterval},
    };
    for (const auto& [label, control] : pairs) {
        // The buddy gives the "labelled by" relation that Linux screen readers follow; the
        // name serves the others. "端口号： " is spoken without its trailing blank.
        label->setBuddy(control);
        control->setAccessibleName(label->text().trimmed());
    }
}

} // namespace Vorquell
