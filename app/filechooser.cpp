// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filechooser.h"

#include "app/windowlanguage.h"

#include <QFileSystemModel>
#include <QLocale>

namespace Vorquell {

namespace {

// QFileSystemModel's columns that Qt writes in the system's language.
constexpr int SizeColumn = 1;
constexpr int ModifiedColumn = 3;

} // namespace

NameOnlyIconProvider::NameOnlyIconProvider()
{
    // A folder's own icon would be read from a file inside it.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    // For anything but a folder the base class is asked for its generic file icon, so the file's
    // name and contents play no part.
    return info.isDir() ? QFileIconProvider::icon(info) : icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir())
        return tr("文件夹");
    if (!info.isFile())
        return tr("特殊文件"); // a device, a pipe, a socket or a link to nothing
    // suffix() is what follows the last dot: "cards.tar.gz" is shown as "GZ 文件", and a name
    // without a dot as plain "文件".
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? tr("文件") : tr("%1 文件").arg(suffix.toUpper());
}

QVariant ChooserListing::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // The index belongs to this proxy and must be mapped before the file system model can use it.
    // The null test stands before isDir(), and a folder's size cell is left to the base class.
    const bool sized = index.column() == SizeColumn && files && !files->isDir(mapToSource(index));
    if (role != Qt::DisplayRole || !files || !(sized || index.column() == ModifiedColumn))
        return QIdentityProxyModel::data(index, role);
    const QLocale locale = windowLanguage() == WindowLanguage::English
                               ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale(QLocale::Chinese, QLocale::China);
    const QModelIndex file = mapToSource(index);
    if (sized)
        return locale.formattedDataSize(files->size(file));
    return locale.toString(files->lastModified(file), QLocale::ShortFormat);
}

FileChooser::FileChooser(QWidget* parent, const QString& caption, const QString& filter)
    : m_dialog(parent, caption, QString(), filter)
{
    // Comes first because the icon provider and proxy model below take effect only in Qt's own
    // dialog, not in a native one.
    m_dialog.setOption(QFileDialog::DontUseNativeDialog);
    m_dialog.setIconProvider(&m_icons);
    m_dialog.setProxyModel(new ChooserListing(&m_dialog)); // the dialog's child
}

QString FileChooser::choose()
{
    // Cancelling and accepting with nothing selected both give an empty string; of several files
    // only the first is returned.
    if (m_dialog.exec() != QDialog::Accepted || m_dialog.selectedFiles().isEmpty())
        return {};
    return m_dialog.selectedFiles().constFirst();
}

} // namespace Vorquell
