// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/runstate.h"

#include "app/vclwidgets.h"
#include "mastercard/writersession.h"
#include "vorquellversion.h"

namespace Vorquell {

// Words the window's caption and its tally of cards, and has a status bar panel say that a card is
// being written for as long as a WritingShown object lives.
QString windowCaption(const QString& profileName)
{
    const QString product = QStringLiteral(VORQUELL_PRODUCT_NAME);
    return profileName.isEmpty() ? product : product + QStringLiteral(" - ") + profileName;
}

QString runTallyText(int cardsWritten, std::optional<int> recordRows)
{
    const QString written =
        QCoreApplication::translate("Vorquell::WritingShown", "本次运行写成的卡：%1 张").arg(cardsWritten);
    // No record and an empty one differ: without a value the part about rows is left out, while 0
    // is shown as 0.
    if (!recordRows)
        return written;
    return written +
           QCoreApplication::translate("Vorquell::WritingShown", "；发卡记录的行数：%1").arg(*recordRows);
}

WritingShown::WritingShown(TStatusBar& bar, int panel, const WriterSession& session)
    : m_bar(bar), m_panel(panel)
{
    // Each wait of the write is announced: the one after the frame is the first with the card out.
    m_watch = QObject::connect(&session, &WriterSession::busyChanged, &bar, [this, &session](bool busy) {
        // Once m_before is set, later waits are ignored; otherwise the "writing" text would itself
        // be kept as the one to restore.
        if (!busy || m_before || !session.cardOnTheWriter())
            return;
        m_before = m_bar.panelText(m_panel);
        m_bar.setPanelText(m_panel, tr("正在写卡…"));
    });
}

WritingShown::~WritingShown()
{
    // The handler uses this object, while the session and the bar may outlive it.
    QObject::disconnect(m_watch);
    if (m_before)
        m_bar.setPanelText(m_panel, *m_before);
}

} // namespace Vorquell
