// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageboxes.h"

#include <QPushButton>

namespace Vorquell {

void ModalMessageBoxes::inform(QWidget* parent, const QString& caption, const QString& text,
                               QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // As the window always had it, whichever translation of Qt's own words is installed.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

MessageBoxes::Answer ModalMessageBoxes::confirm(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    // Explicit texts, so no platform theme relabels the buttons.
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

} // namespace Vorquell
