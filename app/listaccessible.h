// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;

namespace Vorquell {

// The list is called by its accessible name, its entry being its value: Qt names a list by its
// current entry on Linux, so "8" is all a screen reader said of 脉冲宽度. Marked before the list
// is first shown or filled, as an interface once made is kept.
void nameByItsAccessibleName(QComboBox* list);

} // namespace Vorquell
