#include "app/profiledialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>

namespace Vorquell {

namespace {

QString filter()
{
    return QCoreApplication::translate("Vorquell::ProfileDialogs", "配置文件 (*.ini);;所有文件 (*)");
}

} // namespace

QString chooseProfileToLoad(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("Vorquell::ProfileDialogs", "载入配置"), QString(), filter());
}

ProfileSaveChoice chooseProfileToSave(QWidget* parent)
{
    // Qt's own dialog, so the question can sit in it; a native one takes no extra widgets.
    QFileDialog dialog(parent, QCoreApplication::translate("Vorquell::ProfileDialogs", "保存配置"), QString(),
                       filter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    auto* withSecrets = new QCheckBox(
        QCoreApplication::translate("Vorquell::ProfileDialogs", "包含密钥和密码（文件仅本人可读写）"),
        &dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(withSecrets, grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), withSecrets->isChecked()};
}

} // namespace Vorquell
