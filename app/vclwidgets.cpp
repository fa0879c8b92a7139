// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/vclwidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolTip>
#include <algorithm>

namespace Vorquell {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        m_buttons.append(button);
    }
    tabToTheTickedOption(m_buttons);
    // toggled(true) comes only with a change of selection, never for a click on the selected item.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !m_settingIndex) {
            emit Click();
        }
    });
    arrangeButtons();
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    // setChecked() emits idToggled before it returns, so raising the flag around the change is
    // enough to keep Click quiet.
    m_settingIndex = true;
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons.at(index)->setChecked(true);
    } else if (QAbstractButton* checked = m_group->checkedButton()) {
        // An exclusive group refuses to clear its last checked button.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    m_settingIndex = false;
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton* button : m_buttons) {
        items.append(button->text());
    }
    return items;
}

void TRadioGroup::setTexts(const QString& caption, const QStringList& items)
{
    Q_ASSERT(items.size() == m_buttons.size());
    setTitle(caption);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setText(items.at(i));
}

QRadioButton* TRadioGroup::button(int index) const
{
    // value() gives null for an index outside the items, where at() would not tolerate it.
    return m_buttons.value(index);
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// The classic Windows radio group: below the caption line, the height is cut into equal rows
// and what does not divide evenly is split above and below.
void TRadioGroup::arrangeButtons()
{
    // Without buttons the divisions below would be by zero.
    if (m_buttons.isEmpty()) {
        return;
    }
    const int textHeight = fontMetrics().height();
    const int rowsHeight = height() - textHeight - 5;
    const int rowHeight = rowsHeight / m_buttons.size();
    // Height 121, text height 15 and three buttons: 101 pixels for rows, 33 each, 2 left over, of
    // which 1 goes above. The rows start at 17, 50 and 83.
    const int top = textHeight + 1 + (rowsHeight % m_buttons.size()) / 2;
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons.at(i)->setGeometry(8, top + i * rowHeight, width() - 10, rowHeight);
    }
}

namespace {

// Assistive technology sees a status bar whose panels are its children; its own name is what
// the panels say, so one question reads the whole bar.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(TStatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget itself wins over the panel texts; every other kind of text is
        // left to Qt.
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const auto* bar = static_cast<const TStatusBar*>(widget());
        QStringList texts;
        for (int i = 0; i < bar->panelCount(); ++i) {
            // Empty panels are skipped so that they add no stray spaces: "A", "" and "B" read as
            // "A B".
            if (!bar->panelText(i).isEmpty())
                texts.append(bar->panelText(i));
        }
        return texts.join(QLatin1Char(' '));
    }
};

QAccessibleInterface* statusBarAccessible(const QString& className, QObject* object)
{
    // Null tells Qt that this factory does not handle the class, so it goes on looking elsewhere.
    if (className != QLatin1String(TStatusBar::staticMetaObject.className()))
        return nullptr;
    auto* bar = qobject_cast<TStatusBar*>(object);
    return bar ? new StatusBarAccessible(bar) : nullptr;
}

} // namespace

TStatusBar::TStatusBar(const QList<int>& panelWidths, QWidget* parent)
    : QWidget(parent), m_widths(panelWidths)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(statusBarAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    for (int i = 0; i < m_widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        panel->installEventFilter(this);
        m_panels.append(panel);
    }
    arrangePanels();
}

int TStatusBar::panelCount() const
{
    return m_panels.size();
}

int TStatusBar::panelWidth(int index) const
{
    // The index must lie within 0 and panelCount() - 1, here and in the other panel methods, as
    // at() does no fallback.
    return m_panels.at(index)->width();
}

QString TStatusBar::panelText(int index) const
{
    return m_panels.at(index)->text();
}

void TStatusBar::setPanelText(int index, const QString& text)
{
    m_panels.at(index)->setText(text);
}

QString TStatusBar::panelToolTip(int index) const
{
    return m_panels.at(index)->toolTip();
}

void TStatusBar::setPanelToolTip(int index, const QString& text)
{
    QLabel* panel = m_panels.at(index);
    panel->setToolTip(text);
    // A reason is for everybody, not only for a mouse: Tab reaches the panel that has one, a
    // screen reader reads it as the panel's description, and the tooltip shows while it has focus.
    panel->setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (!text.isEmpty() || !panel->hasFocus())
        return;
    // The focus goes on to the next control rather than nowhere.
    for (QWidget* next = panel->nextInFocusChain(); next != panel; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    panel->clearFocus();
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* panel = qobject_cast<QLabel*>(watched);
    if (panel && event->type() == QEvent::FocusIn && !panel->toolTip().isEmpty())
        QToolTip::showText(panel->mapToGlobal(QPoint(0, 0)), panel->toolTip(), panel);
    else if (panel && event->type() == QEvent::FocusOut)
        QToolTip::hideText();
    return QWidget::eventFilter(watched, event);
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangePanels();
}

void TStatusBar::arrangePanels()
{
    int left = 0;
    for (int i = 0; i < m_panels.size(); ++i) {
        // Widths 50, 100 and 80 put the panels at 0, 50 and 150. Only the height follows the bar;
        // a wider bar leaves room free on the right.
        m_panels.at(i)->setGeometry(left, 0, m_widths.at(i), height());
        left += m_widths.at(i);
    }
}

void tabToTheTickedOption(const QList<QRadioButton*>& options)
{
    const auto follow = [options] {
        const bool noneTicked = std::none_of(options.begin(), options.end(),
                                             [](const QRadioButton* option) { return option->isChecked(); });
        for (QRadioButton* option : options) {
            const bool stop = option->isChecked() || (noneTicked && option == options.constFirst());
            option->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QRadioButton* option : options)
        QObject::connect(option, &QAbstractButton::toggled, option, follow);
    follow();
}

void fillNumberList(QComboBox* list, int last, int selected)
{
    // clear(), the first addItem() and setCurrentIndex() can each change the current index, and
    // would signal it without the blocker.
    const QSignalBlocker blocker(list);
    list->clear();
    // The end is included, so a last of 15 gives 16 entries and each entry's index equals its
    // number; that is why `selected` can serve as an index.
    for (int n = 0; n <= last; ++n)
        list->addItem(QString::number(n));
    list->setCurrentIndex(selected);
}

} // namespace Vorquell
