// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keyboardfocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace Vorquell {

namespace {

class EnterPresses : public QObject
{
public:
    explicit EnterPresses(QAbstractButton* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || modifiers != Qt::NoModifier)
            return false;
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QAbstractButton* m_button;
};

class FocusReturn : public QObject
{
public:
    FocusReturn(QWidget* button, QWidget* successor)
        : QObject(button), m_button(button), m_successor(successor)
    {
        button->installEventFilter(this);
        if (successor)
            successor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && event->type() == QEvent::FocusOut && !m_button->isEnabled()) {
            // Qt has already given the focus to the next control, or to none; which one is told next.
            m_waiting = true;
            m_standIn = nullptr;
            QObject::connect(
                qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { m_standIn = now; },
                Qt::SingleShotConnection);
            // The successor may have been enabled just before: 打开端口 comes back as 关闭端口 goes.
            if (m_successor && m_successor->isEnabled()) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_waiting && m_successor)
                            takeFocusBack(m_successor);
                    },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::EnabledChange && m_waiting) {
            auto* enabled = static_cast<QWidget*>(watched);
            if (enabled->isEnabled())
                takeFocusBack(enabled);
        }
        return false;
    }

private:
    void takeFocusBack(QWidget* target)
    {
        m_waiting = false;
        QWidget* focused = QApplication::focusWidget();
        const bool untouched = !focused || focused == m_standIn || !focused->isEnabled();
        if (untouched && target->window()->isActiveWindow())
            target->setFocus(Qt::OtherFocusReason);
    }

    QWidget* m_button;
    QPointer<QWidget> m_successor;
    bool m_waiting = false;
    QPointer<QWidget> m_standIn;
};

} // namespace

void pressWithEnter(QAbstractButton* button)
{
    new EnterPresses(button);
}

void returnFocusWhenEnabled(QWidget* button, QWidget* successor)
{
    new FocusReturn(button, successor);
}

} // namespace Vorquell
