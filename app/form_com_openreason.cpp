#include "form_com_openreason.h"

#include "vclwidgets.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcOpenReason, "vorquell.port")

} // namespace

namespace Vorquell {

void showOpenFailureReason(TStatusBar& bar, int panel, const QString& reason)
{
    bar.setPanelToolTip(panel, reason);
    qCWarning(lcOpenReason).noquote() << QStringLiteral("串口打开失败：") + reason;
}

} // namespace Vorquell
