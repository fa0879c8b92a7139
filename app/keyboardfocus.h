// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractButton;
class QWidget;

namespace Vorquell {

// Enter and the keypad's Enter press the button as Space does; outside a dialog Qt leaves them unused.
void pressWithEnter(QAbstractButton* button);

// A focused button that is disabled by its own command (关闭端口, 生成母卡) gets the focus back when
// it is enabled again, or `successor` gets it when that is enabled first; the operator who moved
// the focus meanwhile keeps it where they put it.
void returnFocusWhenEnabled(QWidget* button, QWidget* successor = nullptr);

} // namespace Vorquell
