// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/issuedrecorddialog.h"
#include "app/outcometexts.h"
#include "app/runstate.h"
#include "app/vclwidgets.h"
#include "mastercard/writersession.h"
#include "tools/words/issuancewords.h"
#include "tools/words/linkwords.h"
#include "tools/words/outcomewords.h"

#include <QDebug>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace Vorquell {

void TForm_Com::Action_BuidCardExecute()
{
    if (refusedForTheRecord())
        return;
    Button_genMcard->setEnabled(false);
    const QScopedValueRollback<bool> writing(m_writing, true);
    // An error ends the command and goes to the default error report; the button is back by then.
    const auto restoreButton = qScopeGuard([this] { restoreGenerateButton(); });
    const auto closeIfAsked = qScopeGuard([this] {
        if (m_closeAfterWrite)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    const Result<CardReport, WriteFault> card = [this] {
        const WritingShown writing(*StatusBar1, ResultPanel, *m_session);
        return m_session->writeCard(readCardConfiguration(), m_cardAttempts + 1, recordedProfileName());
    }();
    // The record could not take the card's intent: the frame was held back, as at the press.
    if (!card.ok() && card.fault().record) {
        if (m_closeAfterWrite)
            qWarning().noquote() << unusableRecordText(*card.fault().record);
        else
            refusedForTheRecord();
        return;
    }
    // The row goes first so that an operator who leaves the message open costs no row.
    const QString unrecorded = card.ok() ? recordAttempt(*card) : QString();
    if (auto* dialog = qobject_cast<IssuedRecordDialog*>(issuedRecordDialog.data()))
        dialog->refresh(); // it follows the rows as they are written
    if (card.ok() && card->write.outcome == CardOutcome::Written)
        ++m_cardsWritten;
    if (card.ok() && card->entry)
        showRunTally();
    // An error that ended the write, or the log that failed once the frame was out (the writer
    // finished that card): either is reported as an error that ends a command is.
    const std::optional<LinkProblem> problem = card.ok() ? card->write.logError : card.fault().error;
    const QString error = problem ? linkProblemText(*problem) : QString();
    if (m_closeAfterWrite) {
        // No box holds up a window that was asked to close; what went wrong is still said.
        for (const QString& text : {error, unrecorded}) {
            if (!text.isEmpty())
                qWarning().noquote() << text;
        }
        return;
    }
    if (error.isEmpty()) {
        showWriteOutcome(card->write);
    } else {
        restoreGenerateButton();
        showDefaultErrorReport(error);
    }
    if (!unrecorded.isEmpty())
        showDefaultErrorReport(unrecorded);
}

QString TForm_Com::recordAttempt(const CardReport& card)
{
    if (!card.entry || m_session->recordPath().isEmpty())
        return {};
    ++m_cardAttempts;
    const Result<void, IssuanceFault> recorded = m_session->recordCard(card);
    return recorded.ok() ? QString() : unusableRecordText(recorded.fault());
}

QString TForm_Com::unusableRecordText(const IssuanceFault& fault) const
{
    return tr("无法写入发卡记录 \"%1\"：%2").arg(fault.path, recordFaultText(fault.reason));
}

QString TForm_Com::issuedRecordPath() const
{
    return m_session->recordPath();
}

void TForm_Com::openIssuedRecordAtStart()
{
    if (const Result<void, IssuanceFault> checked = m_session->checkRecord(); !checked.ok()) {
        showDefaultErrorReport(unusableRecordText(checked.fault()) + tr("\n不会写入任何母卡；") +
                               unusableRecordRemedy());
        return;
    }
    recoverEarlierCards();
}

void TForm_Com::recoverEarlierCards()
{
    const Result<QList<IssuanceEntry>, IssuanceFault> recovered = m_session->recoverInterrupted();
    if (!recovered.ok()) {
        showDefaultErrorReport(unusableRecordText(recovered.fault()) + tr("\n不会写入任何母卡；") +
                               unusableRecordRemedy());
        return;
    }
    for (const SetAsideJournal& journal : m_session->setAsideJournals())
        showInformation(tr("信息提示"),
                        tr("发卡记录旁的日志文件 \"%1\" 不含完整的卡记录（不完整或过大），已改名为 \"%2\" "
                           "保留；它所记的卡未曾发出写卡帧。")
                            .arg(journal.journal, journal.keptAs));
    for (const IssuanceEntry& card : *recovered) {
        // Its outcome came, but its row could not be kept then.
        const QString told =
            card.outcome == CardOutcome::Interrupted
                ? tr("上次运行在写第 %1 张卡时中断（开始于 %2，%3）：%4。这张卡已记入发卡记录 \"%5\"。")
                : tr("上次运行的第 %1 张卡（结束于 %2，%3）：%4，但当时未能写入发卡记录；现已记入发卡记录 "
                     "\"%5\"。");
        showInformation(tr("信息提示"),
                        told.arg(card.card).arg(card.timeText(), card.device, outcomeMessage(card.outcome),
                                                m_session->recordPath()));
    }
}

QString TForm_Com::unusableRecordRemedy() const
{
    return tr("请按 Ctrl+I 打开“发卡记录…”，选择可写入的文件，或停止记录。");
}

std::optional<IssuanceRecordFault> TForm_Com::useIssuedRecord(const QString& path)
{
    if (m_session->isBusy() || m_closing)
        return std::nullopt;
    // A file that cannot keep rows is refused before anything changes: the record in use and
    // the kept choice stay as they were.
    if (const Result<void, IssuanceRecordFault> taken = m_session->replaceRecord(path); !taken.ok()) {
        m_environment.messageBoxes->inform(this, tr("错误提示"), unusableRecordText({path, taken.fault()}),
                                           QMessageBox::Critical, tr("未采用此文件，发卡记录保持原样。"));
        return taken.fault();
    }
    // Kept first, so a record that cannot be kept now is refused again at the next start.
    const QString notKept = storeIssuedRecord(path);
    // It could still have gone between the two looks.
    if (const Result<void, IssuanceFault> checked = m_session->checkRecord(); !checked.ok())
        showDefaultErrorReport(unusableRecordText(checked.fault()) + tr("\n不会写入任何母卡；") +
                               unusableRecordRemedy());
    else
        recoverEarlierCards();
    if (!notKept.isEmpty())
        showError(tr("错误提示"),
                  tr("发卡记录的选择只在本次运行中有效，下次启动时不会保留：%1").arg(notKept));
    return std::nullopt;
}

bool TForm_Com::refusedForTheRecord()
{
    const std::optional<IssuanceFault>& fault = m_session->recordFault();
    if (!fault)
        return false;
    showDefaultErrorReport(unusableRecordText(*fault) + tr("\n未发送任何数据；") + unusableRecordRemedy());
    return true;
}

void TForm_Com::restoreGenerateButton()
{
    Button_genMcard->setEnabled(PortReady);
}

void TForm_Com::showWriteOutcome(const WriteReport& report)
{
    if (report.closing())
        return;
    const OutcomeTexts texts = outcomeTexts(report);
    if (!texts.buttonAfterMessage)
        restoreGenerateButton();
    if (texts.panel)
        setStatusPanel(ResultPanel, texts.panel);
    // A lost port's reason stands below the outcome, as it does in panel 1's tooltip.
    const bool lost = report.outcome == CardOutcome::PortLost && m_portToolTip;
    showInformation(tr("信息提示"), texts.message, lost ? m_portToolTip() : QString());
    if (texts.buttonAfterMessage)
        restoreGenerateButton();
}

} // namespace Vorquell
