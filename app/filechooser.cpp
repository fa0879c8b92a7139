// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filechooser.h"

#include <QMimeDatabase>

namespace Vorquell {

NameOnlyIconProvider::NameOnlyIconProvider()
{
    // A folder's own icon would be read from a file inside it.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    return info.isDir() ? QFileIconProvider::icon(info) : icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

FileChooser::FileChooser(QWidget* parent, const QString& caption, const QString& filter)
    : m_dialog(parent, caption, QString(), filter)
{
    m_dialog.setOption(QFileDialog::DontUseNativeDialog);
    m_dialog.setIconProvider(&m_icons);
}

QString FileChooser::choose()
{
    if (m_dialog.exec() != QDialog::Accepted || m_dialog.selectedFiles().isEmpty())
        return {};
    return m_dialog.selectedFiles().constFirst();
}

} // namespace Vorquell
