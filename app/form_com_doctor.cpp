// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/issuedrecorddialog.h"
#include "app/portdoctor.h"
#include "link/portmap.h"
#include "mastercard/writersession.h"

#include <QAction>

namespace Vorquell {

void TForm_Com::installDiagnosisCommands()
{
    // After the profile entries, before the language submenu's separator.
    portDoctorAction = new QAction(this);
    portDoctorAction->setObjectName(QStringLiteral("portDoctorAction"));
    portDoctorAction->setShortcut(Qt::CTRL | Qt::Key_D);
    issuedRecordAction = new QAction(this);
    issuedRecordAction->setObjectName(QStringLiteral("issuedRecordAction"));
    issuedRecordAction->setShortcut(Qt::CTRL | Qt::Key_I);
    addAction(portDoctorAction);
    addAction(issuedRecordAction);
    connect(portDoctorAction, &QAction::triggered, this,
            [this] { guarded([this] { portDoctorCommand(); }); });
    connect(issuedRecordAction, &QAction::triggered, this,
            [this] { guarded([this] { issuedRecordCommand(); }); });
    // The numbers as the list names them, looked up only once the operator opens the list. Its
    // tips name devices, not holders, so opening it does not wait on a scan of every process.
    keepPortToolTips(ComboBox_ComNum, [this] { return surveyPortDevices(m_environment.portMap()); });
    // A record changed mid-write would split a card from its row.
    connect(m_session.get(), &WriterSession::busyChanged, this,
            [this](bool waiting) { issuedRecordAction->setEnabled(!waiting); });
}

namespace {

void showOnTop(QDialog* dialog)
{
    // show alone can leave an open dialog behind other windows, so it is raised and activated too.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void TForm_Com::portDoctorCommand()
{
    if (portDoctor) {
        static_cast<PortDoctorDialog*>(portDoctor.data())->refresh();
        showOnTop(portDoctor);
        return;
    }
    portDoctor =
        new PortDoctorDialog([this] { return surveyPorts(m_environment.portMap(), consoleSerialPorts()); },
                             ProgramFolders{m_environment.programDir, m_environment.userFolders}, this);
    portDoctor->setAttribute(Qt::WA_DeleteOnClose);
    showOnTop(portDoctor);
}

void TForm_Com::issuedRecordCommand()
{
    if (m_session->isBusy() || m_closing)
        return;
    if (!issuedRecordDialog) {
        IssuedRecordDialog::Hooks hooks;
        hooks.path = [this] {
            return issuedRecordPath();
        };
        hooks.use = [this](const QString& path) {
            std::optional<IssuanceRecordFault> refused;
            guarded([this, path, &refused] { refused = useIssuedRecord(path); });
            return refused;
        };
        hooks.chooseFile = m_environment.chooseIssuedRecord;
        issuedRecordDialog = new IssuedRecordDialog(hooks, this);
        issuedRecordDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    static_cast<IssuedRecordDialog*>(issuedRecordDialog.data())->refresh();
    showOnTop(issuedRecordDialog);
}

} // namespace Vorquell
