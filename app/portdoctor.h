// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/portsurvey.h"
#include "link/userfolders.h"

#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace Vorquell {

using PortSurvey = std::function<QList<PortListingEntry>()>;

// The device behind a port in a few words for its entry in the port list: the path, the
// /dev/serial/by-id name, USB vendor:product and product; "无设备" when nothing is there.
QString portToolTip(const PortListingEntry& port);

// Gives the list's COMn entries (index n) their device as a tooltip, surveyed afresh each time the
// list's popup opens, so the window's start does not wait for a survey.
void keepPortToolTips(QComboBox* list, PortSurvey survey);

// "端口诊断": the table --list-ports prints, with the reason an unusable port would fail to open,
// refreshed on demand and copied as text for a support message.
class PortDoctorDialog : public QDialog
{
    Q_OBJECT

public:
    // The folders tell where this user may make or change a port's entry, which a remedy names.
    PortDoctorDialog(PortSurvey survey, ProgramFolders folders, QWidget* parent = nullptr);

    void refresh();
    // The --list-ports table, then the reason of each port that cannot be used.
    QString tableText() const;

    QTableWidget* table = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void fillTable();

    PortSurvey m_survey;
    ProgramFolders m_folders;
    QList<PortListingEntry> m_ports;
    QStringList m_reasons; // one per port, empty for a usable one
};

} // namespace Vorquell
