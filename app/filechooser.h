// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QIdentityProxyModel>

namespace Vorquell {

// Tells a file's icon and type by its name and kind alone, never by its contents, and in the
// window's language rather than the system's.
class NameOnlyIconProvider : public QFileIconProvider
{
    Q_DECLARE_TR_FUNCTIONS(Vorquell::NameOnlyIconProvider)

public:
    NameOnlyIconProvider();
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The chooser's listing with its dates in the window's language; Qt writes them in the system's.
class ChooserListing : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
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
