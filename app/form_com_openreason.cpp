// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com_openreason.h"

#include "app/vclwidgets.h"
#include "link/apdcomport.h"

#include <QCoreApplication>

namespace Vorquell {

// Reports one failure in two places, borrowing TForm_Com's translation context for the log prefix
// because a free function has no tr() of its own.
void showOpenFailureReason(TStatusBar& bar, int panel, const QString& reason)
{
    bar.setPanelToolTip(panel, reason);
    qCWarning(lcPort).noquote() << QCoreApplication::translate("Vorquell::TForm_Com", "串口打开失败：") +
                                       reason;
}

} // namespace Vorquell
