// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace Vorquell {

class TStatusBar;
class WriterSession;

// The window's caption: the product's name, and the profile's once one is loaded.
QString windowCaption(const QString& profileName);

// Panel 3's tooltip: the cards written this run and, with a record, the rows it holds.
QString runTallyText(int cardsWritten, std::optional<int> recordRows);

// For one write: while its frame is out and the writer may be writing the card, the panel says
// so; once the write returns it shows again what it showed, for the outcome to replace or keep.
class WritingShown
{
    Q_DECLARE_TR_FUNCTIONS(Vorquell::WritingShown)

public:
    WritingShown(TStatusBar& bar, int panel, const WriterSession& session);
    ~WritingShown();

    WritingShown(const WritingShown&) = delete;
    WritingShown& operator=(const WritingShown&) = delete;

private:
    TStatusBar& m_bar;
    int m_panel;
    std::optional<QString> m_before; // set once "writing" is shown
    QMetaObject::Connection m_watch;
};

} // namespace Vorquell
