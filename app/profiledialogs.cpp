// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/profiledialogs.h"

#include "app/filechooser.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>

namespace Vorquell {

namespace {

// Asks for the path of a profile to load or save. Both functions adjust the chooser's dialog first
// and then call choose(), and the save function adds a checkbox whose state it returns with the
// path.
QString filter()
{
    return QCoreApplication::translate("Vorquell::ProfileDialogs", "配置文件 (*.ini);;所有文件 (*)");
}

} // namespace

QString chooseProfileToLoad(QWidget* parent)
{
    FileChooser chooser(parent, QCoreApplication::translate("Vorquell::ProfileDialogs", "载入配置"),
                        filter());
    // Only a file that exists can be accepted.
    chooser.dialog().setFileMode(QFileDialog::ExistingFile);
    return chooser.choose();
}

ProfileSaveChoice chooseProfileToSave(QWidget* parent)
{
    // The question sits in the dialog itself.
    FileChooser chooser(parent, QCoreApplication::translate("Vorquell::ProfileDialogs", "保存配置"),
                        filter());
    QFileDialog& dialog = chooser.dialog();
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets one: "desk" becomes "desk.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    auto* withSecrets = new QCheckBox(
        QCoreApplication::translate("Vorquell::ProfileDialogs", "包含密钥和密码（文件仅本人可读写）"),
        &dialog);
    // rowCount() is the index of the first free row, so the box goes below everything, across all
    // columns.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(withSecrets, grid->rowCount(), 0, 1, grid->columnCount());
    const QString path = chooser.choose();
    // Without a path the answer is false, even if the box was ticked.
    return {path, !path.isEmpty() && withSecrets->isChecked()};
}

} // namespace Vorquell
