// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/profiledialogs.h"

#include "app/filechooser.h"
#include "mastercard/usersettings.h"
#include "system/fileaccess.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

namespace Vorquell {

namespace {

// Asks for the path of a profile to load or save. Both functions adjust the chooser's dialog first
// and then call choose(), and the save function adds a checkbox whose state it returns with the
// path.
QString filter()
{
    return QCoreApplication::translate("Vorquell::ProfileDialogs", "配置文件 (*.ini);;所有文件 (*)");
}

// The folder of the last profile chosen, else the user's documents: never the folder another
// chooser of this run was left in (a record's, /sys/kernel as root) nor the current one.
QString startFolder()
{
    if (const std::optional<QString> kept = userSetting(ProfileFolderSetting);
        kept && QFileInfo(*kept).isDir())
        return *kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString keepFolder(const QString& path)
{
    // Only a convenience: a folder that cannot be kept is simply not offered next time.
    if (!path.isEmpty())
        (void)writeUserSetting(ProfileFolderSetting, QFileInfo(path).absolutePath());
    return path;
}

// Qt greys out Save for a name longer than the file system takes, and says nothing; this says
// why, also for a name of few characters but many bytes, which Qt lets through to fail.
void sayWhenTheNameIsTooLong(QFileDialog& dialog, QGridLayout& grid)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return;
    auto* note = new QLabel(&dialog);
    note->setObjectName(QStringLiteral("nameLengthNote"));
    note->setWordWrap(true);
    note->hide();
    grid.addWidget(note, grid.rowCount(), 0, 1, grid.columnCount());
    const auto check = [&dialog, edit, note] {
        const QFileInfo typed(QDir(dialog.directory()).filePath(edit->text()));
        QString name = typed.fileName();
        if (!name.isEmpty() && typed.suffix().isEmpty())
            name += QLatin1Char('.') + dialog.defaultSuffix();
        const std::optional<FileNameLimit> limit = fileNameLimit(typed.absolutePath());
        const bool tooLong = limit && limit->lengthOf(name) > limit->longest;
        note->setVisible(tooLong);
        if (!tooLong)
            return;
        note->setText(
            limit->inBytes
                ? QCoreApplication::translate("Vorquell::ProfileDialogs",
                                              "文件名太长：这里的文件系统最多允许 %1 字节，这个名字有 %2 "
                                              "字节（一个汉字占 3 字节）。请取短一些的名字。")
                      .arg(limit->longest)
                      .arg(limit->lengthOf(name))
                : QCoreApplication::translate("Vorquell::ProfileDialogs",
                                              "文件名太长：这里的文件系统最多允许 %1 个字符，这个名字有 %2 "
                                              "个。请取短一些的名字。")
                      .arg(limit->longest)
                      .arg(limit->lengthOf(name)));
    };
    QObject::connect(edit, &QLineEdit::textChanged, note, check);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, note, check);
}

} // namespace

QString chooseProfileToLoad(QWidget* parent)
{
    FileChooser chooser(parent, QCoreApplication::translate("Vorquell::ProfileDialogs", "载入配置"),
                        filter());
    chooser.dialog().setFileMode(QFileDialog::ExistingFile);
    chooser.dialog().setDirectory(startFolder());
    return keepFolder(chooser.choose());
}

ProfileSaveChoice chooseProfileToSave(QWidget* parent)
{
    // The question sits in the dialog itself.
    FileChooser chooser(parent, QCoreApplication::translate("Vorquell::ProfileDialogs", "保存配置"),
                        filter());
    QFileDialog& dialog = chooser.dialog();
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.setDirectory(startFolder());
    auto* withSecrets = new QCheckBox(
        QCoreApplication::translate("Vorquell::ProfileDialogs", "包含密钥和密码（文件仅本人可读写）"),
        &dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(withSecrets, grid->rowCount(), 0, 1, grid->columnCount());
        sayWhenTheNameIsTooLong(dialog, *grid);
    }
    const QString path = keepFolder(chooser.choose());
    return {path, !path.isEmpty() && withSecrets->isChecked()};
}

} // namespace Vorquell
