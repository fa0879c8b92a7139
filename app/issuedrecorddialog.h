// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/writersession.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Vorquell {

struct IssuanceRecordStatus;

// Where the record chosen in the window is kept for later starts; empty: no record.
inline const QString IssuedRecordSetting = QStringLiteral("record/issued");

// The record of a start: --issued's FILE when given, which holds for this run only, else the
// kept choice; empty: none.
QString issuedRecordAtStart(const std::optional<QString>& option);

// Keeps the choice for later starts; the reason, naming the settings file, when it could not.
QString storeIssuedRecord(const QString& path);

// The file dialog for a record: an existing record is appended to, so no overwrite question.
QString chooseIssuedRecordFile(QWidget* parent);

// "发卡记录": which file the window appends its write attempts to, how many rows it holds and its
// last card; a new file is chosen, or the record switched off, through the window.
class IssuedRecordDialog : public QDialog
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<QString()> path; // the record in use, empty for none
        // Makes a file the record, or none; why the file was refused, none when taken.
        std::function<std::optional<IssuanceRecordFault>(const QString&)> use;
        std::function<QString(QWidget*)> chooseFile; // empty when cancelled
    };

    IssuedRecordDialog(Hooks hooks, QWidget* parent = nullptr);

    // Reads the record's status again.
    void refresh();

    QLineEdit* pathBox = nullptr;
    QLabel* rowsText = nullptr;
    QLabel* lastCardText = nullptr;
    QLabel* noteText = nullptr; // why the last file chosen was not taken
    QPushButton* chooseButton = nullptr;
    QPushButton* offButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void chooseFile();
    void use(const QString& path);
    void showRefusal(); // in the window's language of the moment
    static QString lastCardDescription(const IssuanceRecordStatus& status);
    static QString outcomeWord(const QString& name); // the record's word for an outcome, said

    Hooks m_hooks;
    std::optional<IssuanceFault> m_refusal; // the last file chosen and why it was not taken
    QLabel* m_pathLabel = nullptr;
    QLabel* m_rowsLabel = nullptr;
    QLabel* m_lastCardLabel = nullptr;
};

} // namespace Vorquell
