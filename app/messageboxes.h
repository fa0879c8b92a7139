// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace Vorquell {

// The one door through which the window shows modal boxes, so tests can watch caption,
// text, icon and order without a modal loop, and the real boxes stay a single code path.
class MessageBoxes
{
public:
    enum class Answer
    {
        Ok,
        Yes,
        No
    };

    virtual ~MessageBoxes() = default;

    // Information or error box with a single OK button; the informative text, when there is one,
    // stands below the text: why it happened and what to do.
    virtual void inform(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
                        const QString& informativeText = QString()) = 0;
    // Question box with "&Yes" and "&No"; No is its default, and closing it any other way answers No.
    virtual Answer confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// Real modal QMessageBoxes.
class ModalMessageBoxes : public MessageBoxes
{
public:
    void inform(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
                const QString& informativeText = QString()) override;
    Answer confirm(QWidget* parent, const QString& caption, const QString& text) override;
};

} // namespace Vorquell
