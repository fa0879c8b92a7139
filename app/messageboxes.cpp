// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messageboxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace Vorquell {

namespace {

// Runs a box and gives the focus back to the control that had it: Qt hands it to the box's
// parent window, whose own focus may be elsewhere (a dialog's box would leave it in the window).
int runKeepingFocus(QMessageBox& box)
{
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const int result = box.exec();
    if (focused && focused->isEnabled() && focused->isVisible()) {
        focused->activateWindow();
        focused->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

} // namespace

void ModalMessageBoxes::inform(QWidget* parent, const QString& caption, const QString& text,
                               QMessageBox::Icon icon, const QString& informativeText)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setInformativeText(informativeText);
    // A reader says the box's kind, which the icon shows to the eye.
    if (icon == QMessageBox::Critical)
        box.setAccessibleDescription(QCoreApplication::translate("Vorquell::MessageBoxes", "错误"));
    else if (icon == QMessageBox::Information)
        box.setAccessibleDescription(QCoreApplication::translate("Vorquell::MessageBoxes", "信息"));
    // In the window's language, whichever translation of Qt's own words is installed or missing.
    box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("Vorquell::MessageBoxes", "确定"));
    runKeepingFocus(box);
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
    runKeepingFocus(box);
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

} // namespace Vorquell
