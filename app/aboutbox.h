// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace Vorquell {

// What the About box tells of this run, besides the version and the licence.
struct AboutFacts
{
    QString logFile;      // the exchange log of this run
    bool logging = false; // the marker file turned it on
    QString settings;     // the user settings file, or the registry key
    QString record;       // the issuance record in use, empty for none
};

// "关于": the version, the licence and where this run keeps its log, settings and record, as text
// that can be selected and copied for a support message.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    AboutBox(AboutFacts facts, QWidget* parent = nullptr);

    QLabel* text = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    AboutFacts m_facts;
};

} // namespace Vorquell
