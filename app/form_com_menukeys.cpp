// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

namespace Vorquell {

void TForm_Com::installMenuKeys()
{
    // Ctrl+L is free in the window and its edit boxes; the menu shows it beside the entry.
    QAction* language = languageMenu->menuAction();
    language->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Only the key triggers a submenu's own action: a click or Enter in the menu opens it there.
    connect(language, &QAction::triggered, this, [this] { languageMenu->popup(focusedControlCentre()); });

    auto* menuKeys = new QShortcut(this);
    menuKeys->setKeys({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    connect(menuKeys, &QShortcut::activated, this, [this] {
        QWidget* focused = QApplication::focusWidget();
        // An edit box keeps its own menu; every other control, a list too, stands in the free area.
        QWidget* target = qobject_cast<QLineEdit*>(focused) && isAncestorOf(focused) ? focused : this;
        const QPoint global = focusedControlCentre();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, target->mapFromGlobal(global), global);
        QApplication::sendEvent(target, &event);
    });
}

QPoint TForm_Com::focusedControlCentre() const
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        focused = this;
    return focused->mapToGlobal(focused->rect().center());
}

} // namespace Vorquell
