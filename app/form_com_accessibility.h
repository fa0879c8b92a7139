// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Vorquell {

class TForm_Com;

// Gives every list and edit box the name of the label beside it, so a screen reader says
// "密钥：" for the key box. Changes nothing that is seen, and no tab order.
void nameControlsByTheirLabels(TForm_Com& form);

} // namespace Vorquell
