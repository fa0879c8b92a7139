#include "app/form_com_Gencard.h"
#include "app/issuedrecorddialog.h"
#include "app/outcometexts.h"
#include "app/vclwidgets.h"
#include "link/apdcomport.h"
#include "mastercard/issuancerecord.h"
#include "mastercard/writetransaction.h"
#include "protocol/configrecord.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScopeGuard>

namespace Vorquell {

namespace {

// The outcome texts are shared with the headless writer, which prints them as they stand: they
// are marked for translation there, and translated here.
QString inWindowLanguage(const QString& outcomeText)
{
    return QCoreApplication::translate("Vorquell::WriteOutcome", outcomeText.toUtf8().constData());
}

} // namespace

void TForm_Com::Action_BuidCardExecute()
{
    if (refusedForTheRecord())
        return;
    Button_genMcard->setEnabled(false);
    // An error ends the command and goes to the default error report; the button is back by then.
    const auto restoreButton = qScopeGuard([this] { restoreGenerateButton(); });
    const CardConfiguration configuration = readCardConfiguration();
    WriteTransaction transaction(*m_exchange, *m_log);
    m_runningWrite = &transaction;
    const auto closeIfAsked = qScopeGuard([this] {
        m_runningWrite = nullptr;
        if (m_closeAfterWrite)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    const WriteReport report = transaction.run(configuration);
    // The row goes first so that an operator who leaves the message open costs no row.
    const QString unrecorded = recordAttempt(configuration, report);
    if (m_closeAfterWrite) {
        // No box holds up a window that was asked to close; a lost row is still said.
        if (!unrecorded.isEmpty())
            qWarning().noquote() << unrecorded;
        return;
    }
    showWriteOutcome(report);
    if (!unrecorded.isEmpty())
        showDefaultErrorReport(unrecorded);
}

QString TForm_Com::recordAttempt(const CardConfiguration& configuration, const WriteReport& report)
{
    const QString& path = m_environment.issuedRecordPath;
    if (path.isEmpty() || !report.outcome)
        return {};
    IssuanceEntry entry = cardAttemptEntry(++m_cardAttempts, *report.outcome, report.result);
    if (const quint16 n = ApdComPort1->ComNumber(); n > 0)
        entry.port = QStringLiteral("COM%1").arg(n);
    entry.device = ApdComPort1->devicePath();
    entry.profile = recordedProfileName();
    // A card attempt had a record to send.
    entry.maskedRecord = maskedRecordText(encodeCardConfiguration(configuration).value());

    // Opened at start; a window that skipped that step opens it for the first row.
    QString problem = m_issued && m_issued->isOpen() ? QString() : openIssuedRecord();
    if (problem.isEmpty())
        problem = m_issued->append(entry);
    if (problem.isEmpty())
        return {};
    // A record that failed once is not trusted with the next card either.
    m_unusableRecord = tr("无法写入发卡记录 \"%1\"：%2").arg(path, problem);
    return m_unusableRecord;
}

QString TForm_Com::openIssuedRecord()
{
    m_issued = std::make_unique<IssuanceRecord>();
    return m_issued->open(m_environment.issuedRecordPath);
}

void TForm_Com::openIssuedRecordAtStart()
{
    if (m_environment.issuedRecordPath.isEmpty())
        return;
    if (const QString problem = openIssuedRecord(); !problem.isEmpty()) {
        m_unusableRecord = tr("无法写入发卡记录 \"%1\"：%2").arg(m_environment.issuedRecordPath, problem);
        showDefaultErrorReport(m_unusableRecord + tr("\n不会写入任何母卡；请用可写入的发卡记录重新启动。"));
    }
}

void TForm_Com::useIssuedRecord(const QString& path)
{
    if (IsWaiting() || m_closing)
        return;
    m_environment.issuedRecordPath = path;
    m_issued.reset();
    m_unusableRecord.clear();
    m_unusableRecordRemedy.clear();
    // Kept first, so a record that cannot be kept now is refused again at the next start.
    const QString notKept = storeIssuedRecord(path);
    if (!path.isEmpty()) {
        if (const QString problem = openIssuedRecord(); !problem.isEmpty()) {
            m_unusableRecord = tr("无法写入发卡记录 \"%1\"：%2").arg(path, problem);
            m_unusableRecordRemedy = tr("请在“发卡记录…”中选择可写入的文件，或停止记录。");
            showDefaultErrorReport(m_unusableRecord + tr("\n不会写入任何母卡；") + m_unusableRecordRemedy);
        }
    }
    if (!notKept.isEmpty())
        showInformation(tr("错误提示"),
                        tr("发卡记录的选择只在本次运行中有效，下次启动时不会保留：%1").arg(notKept));
}

bool TForm_Com::refusedForTheRecord()
{
    if (m_unusableRecord.isEmpty())
        return false;
    const QString remedy =
        m_unusableRecordRemedy.isEmpty() ? tr("请用可写入的发卡记录重新启动。") : m_unusableRecordRemedy;
    showDefaultErrorReport(m_unusableRecord + tr("\n未发送任何数据；") + remedy);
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
    if (!texts.panel.isNull())
        setStatusPanel(ResultPanel, [panel = texts.panel] { return inWindowLanguage(panel); });
    showInformation(tr("信息提示"), inWindowLanguage(texts.message));
    if (texts.buttonAfterMessage)
        restoreGenerateButton();
}

} // namespace Vorquell
