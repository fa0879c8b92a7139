// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/listaccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace Vorquell {

namespace {

// Qt's own interface for a list is private; this one keeps what a reader uses of it: the value,
// the popup's entries as its child, and opening the popup.
class NamedListAccessible : public QAccessibleWidget
{
public:
    explicit NamedListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

const char* const NamedListProperty = "vorquellNamedList";

QAccessibleInterface* namedListAccessible(const QString& className, QObject* object)
{
    auto* list = qobject_cast<QComboBox*>(object);
    if (className != QLatin1String("QComboBox") || !list || !list->property(NamedListProperty).toBool())
        return nullptr;
    return new NamedListAccessible(list);
}

} // namespace

void nameByItsAccessibleName(QComboBox* list)
{
    static const bool installed = [] {
        QAccessible::installFactory(namedListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    Q_ASSERT(!list->isEditable());
    list->setProperty(NamedListProperty, true);
}

} // namespace Vorquell
