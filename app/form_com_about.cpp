// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/aboutbox.h"
#include "app/form_com.h"
#include "app/runstate.h"
#include "app/vclwidgets.h"
#include "mastercard/usersettings.h"
#include "mastercard/writersession.h"

#include <QAction>

namespace Vorquell {

void TForm_Com::installAboutCommand()
{
    m_aboutAction = new QAction(this);
    m_aboutAction->setObjectName(QStringLiteral("aboutAction"));
    m_aboutAction->setShortcut(QKeySequence::HelpContents);
    addAction(m_aboutAction);
    connect(m_aboutAction, &QAction::triggered, this, [this] { guarded([this] { aboutCommand(); }); });
}

void TForm_Com::aboutCommand()
{
    // Made afresh each time: the record in use may have changed.
    if (m_aboutBox)
        m_aboutBox->close();
    auto* box = new AboutBox(
        {m_session->LogFileName(), m_session->LogEnabled(), userSettingsLocation(), issuedRecordPath()},
        this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_aboutBox = box;
    box->show();
    box->raise();
    box->activateWindow();
}

void TForm_Com::showRunTally()
{
    if (m_cardAttempts == 0 && m_cardsWritten == 0) {
        StatusBar1->setPanelToolTip(ResultPanel, {});
        return;
    }
    std::optional<int> rows;
    if (!issuedRecordPath().isEmpty()) {
        if (const auto status = readIssuanceRecordStatus(issuedRecordPath()); status.ok())
            rows = status->rows;
    }
    StatusBar1->setPanelToolTip(ResultPanel, runTallyText(m_cardsWritten, rows));
}

} // namespace Vorquell
