// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

namespace Vorquell {

// Tells a file's icon and type by its name and kind alone, never by its contents.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    NameOnlyIconProvider();
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// Qt's own file dialog, which opens no file to show a folder: guessing a type by content opens
// every file listed, and some never answer (/proc/kmsg for root, a FIFO), which would hang the
// program for good. A desktop's own dialog may guess by content too, so it is not used.
class FileChooser
{
public:
    FileChooser(QWidget* parent, const QString& caption, const QString& filter);

    QFileDialog& dialog() { return m_dialog; }
    // Runs the dialog; the file chosen, empty when cancelled.
    QString choose();

private:
    NameOnlyIconProvider m_icons; // outlives the dialog, whose model asks it from another thread
    QFileDialog m_dialog;
};

} // namespace Vorquell
