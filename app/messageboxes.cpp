// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageboxes.h"

#include <QCoreApplication>
#include <QPushButton>

namespace Vorquell {

void ModalMessageBoxes::inform(QWidget* parent, const QString& caption, const QString& text,
                               QMessageBox::Icon icon, const QString& informativeText)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(informativeText);
    // In the window's language, whichever translation of Qt's own words is installed or missing.
    box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("Vorquell::MessageBoxes", "确定"));
    box.exec();
}

MessageBoxes::Answer ModalMessageBoxes::confirm(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    // Explicit texts, so no platform theme relabels the buttons.
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Yes locks a reader for good: Enter must not be the way to it.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

} // namespace Vorquell
