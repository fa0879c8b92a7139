// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/readeroutputpreview.h"
#include "app/runstate.h"
#include "mastercard/builtinsecrets.h"
#include "mastercard/profile.h"
#include "mastercard/profilefile.h"
#include "mastercard/writersession.h"
#include "protocol/cardlayout.h"
#include "tools/words/profilewords.h"
#include "tools/words/settingswords.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace Vorquell {

void TForm_Com::installProfileCommands()
{
    // Not in ActionList1: they are the window's own, reached by keys and the free area's menu.
    saveProfileAction = new QAction(this);
    saveProfileAction->setObjectName(QStringLiteral("saveProfileAction"));
    saveProfileAction->setShortcut(QKeySequence::Save);
    loadProfileAction = new QAction(this);
    loadProfileAction->setObjectName(QStringLiteral("loadProfileAction"));
    loadProfileAction->setShortcut(QKeySequence::Open);
    previewAction = new QAction(this);
    previewAction->setObjectName(QStringLiteral("previewAction"));
    previewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addAction(saveProfileAction);
    addAction(loadProfileAction);
    addAction(previewAction);
    // Controls with a menu of their own (the edit boxes) keep it; the rest of the window offers these.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(saveProfileAction, &QAction::triggered, this,
            [this] { guarded([this] { saveProfileCommand(); }); });
    connect(loadProfileAction, &QAction::triggered, this,
            [this] { guarded([this] { loadProfileCommand(); }); });
    // Sends nothing to the writer, so it is offered during a wait as well.
    connect(previewAction, &QAction::triggered, this,
            [this] { guarded([this] { showReaderOutputPreview(); }); });
    // A secret from a protected file stays hidden; what the operator types is theirs to see.
    for (QLineEdit* box : {Edit_KeyCheck, Edit_KeySet})
        connect(box, &QLineEdit::textEdited, box, [box] { box->setEchoMode(QLineEdit::Normal); });
    // They would do nothing inside a wait, so they do not look as if they could.
    connect(m_session.get(), &WriterSession::busyChanged, this, [this](bool waiting) {
        saveProfileAction->setEnabled(!waiting);
        loadProfileAction->setEnabled(!waiting);
    });
}

void TForm_Com::installLanguageMenu()
{
    // The same words in both languages, so whoever faces the window finds the way back.
    auto* menu = new QMenu(QStringLiteral("界面语言 / &Language"), this);
    languageMenu = menu;
    menu->setObjectName(QStringLiteral("languageMenu"));
    menu->setFont(font()); // a popup does not take its parent's font
    auto* choices = new QActionGroup(menu);
    chineseAction = menu->addAction(QStringLiteral("中文"));
    chineseAction->setObjectName(QStringLiteral("chineseAction"));
    englishAction = menu->addAction(QStringLiteral("&English"));
    englishAction->setObjectName(QStringLiteral("englishAction"));
    for (QAction* choice : {chineseAction, englishAction}) {
        choice->setCheckable(true);
        choices->addAction(choice);
    }
    connect(chineseAction, &QAction::triggered, this, [this] { chooseLanguage(WindowLanguage::Chinese); });
    connect(englishAction, &QAction::triggered, this, [this] { chooseLanguage(WindowLanguage::English); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    addAction(menu->menuAction());
}

void TForm_Com::showReaderOutputPreview()
{
    if (!m_preview) {
        // The window's own controls, taken before the dialog adds its own.
        const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
        const QList<QComboBox*> lists = findChildren<QComboBox*>();
        const QList<QLineEdit*> boxes = findChildren<QLineEdit*>();
        m_preview = new ReaderOutputPreview([this] { return readCardConfiguration(); }, this);
        // It follows the window's controls while it stays open.
        for (QAbstractButton* button : buttons)
            connect(button, &QAbstractButton::toggled, m_preview, &ReaderOutputPreview::refresh);
        for (QComboBox* list : lists)
            connect(list, &QComboBox::currentIndexChanged, m_preview, &ReaderOutputPreview::refresh);
        for (QLineEdit* box : boxes)
            connect(box, &QLineEdit::textChanged, m_preview, &ReaderOutputPreview::refresh);
    }
    m_preview->show();
    m_preview->cardInput()->setFocus(); // the one thing to type
    m_preview->raise();
    m_preview->activateWindow();
}

void TForm_Com::chooseLanguage(WindowLanguage language)
{
    // Switched first: the box below, and why the choice could not be kept, speak the chosen language.
    applyWindowLanguage(language);
    const QString problem = storeWindowLanguage(language);
    if (!problem.isEmpty())
        showError(tr("错误提示"), tr("界面语言只在本次运行中有效，下次启动时不会保留：%1").arg(problem));
}

void TForm_Com::showProfileError(const QString& what, const QString& path, bool saving, const QString& error)
{
    const ProfilePathProblem problem = diagnoseProfilePath(path, saving);
    const QString folder = problem.folder;
    QString reason;
    switch (problem.fault) {
    case ProfilePathFault::FolderMissing:
        reason = tr("文件夹 %1 不存在。请先创建该文件夹，或选择一个已有的文件夹。").arg(folder);
        break;
    case ProfilePathFault::FolderIsAFile:
        reason = tr("%1 是一个文件，不是文件夹。请选择一个文件夹中的文件。").arg(folder);
        break;
    case ProfilePathFault::FolderReadOnly:
        reason = tr("文件夹 %1 不能写入（没有写入权限，或位于只读文件系统）。"
                    "请保存到您可以写入的文件夹，例如您的主目录。")
                     .arg(folder);
        break;
    case ProfilePathFault::SystemFolder:
        reason = tr("文件夹 %1 位于系统文件系统（/proc、/sys）上，那里不能存放配置文件。"
                    "请选择普通的文件夹，例如您的主目录。")
                     .arg(folder);
        break;
    case ProfilePathFault::IsAFolder:
        reason = tr("%1 是一个文件夹，不是配置文件。请选择或输入一个文件名。").arg(path);
        break;
    case ProfilePathFault::SymbolicLink:
        reason =
            tr("%1 是符号链接；保存不会通过链接写入别处的文件。请选择文件本身，或换一个文件名。").arg(path);
        break;
    case ProfilePathFault::FileMissing:
        reason = tr("文件 %1 不存在。请检查文件名，或选择另一个配置文件。").arg(path);
        break;
    case ProfilePathFault::NotARegularFile:
        reason = tr("%1 不是普通文件（而是设备、管道或套接字）。请选择一个配置文件。").arg(path);
        break;
    case ProfilePathFault::Unreadable:
        reason = tr("没有读取 %1 的权限。请让文件的所有者放宽权限，或使用一份您自己的副本。").arg(path);
        break;
    case ProfilePathFault::None:
        // The path is fine: the file's content, or a fault of the moment, in the reader's words,
        // which name the file and the line.
        reason = error + QLatin1Char('\n') +
                 (saving ? tr("请检查磁盘空间后重试，或保存到其他位置。")
                         : tr("请按上面的提示改正该文件，然后重新载入。"));
        break;
    }
    showError(tr("错误提示"), what + QLatin1Char('\n') + reason);
}

void TForm_Com::loadStartProfile(const QString& path, const QString& secretsPath)
{
    const Result<Profile, ProfileError> result = readProfile(path, secretsPath);
    if (!result.ok()) {
        // The window keeps its defaults.
        // The error names its file; a path at fault is the profile's if it has one, else the secrets'.
        const bool profileAtFault =
            secretsPath.isEmpty() || diagnoseProfilePath(path, false).fault != ProfilePathFault::None;
        showProfileError(tr("载入配置失败："), profileAtFault ? path : secretsPath, false,
                         profileErrorText(result.fault()));
        return;
    }
    applyProfile(*result);
}

void TForm_Com::applyProfile(const Profile& profile)
{
    m_profileName = profile.name;
    // Without secrets in the profile, the boxes show the start values, as at start.
    Profile filled = profile;
    const BuiltinSecrets start = readBuiltinSecrets();
    warnAboutStartSecrets(start);
    filled.fillStartSecrets(start.cardKey, start.configPassword);
    showCardConfiguration(filled.configuration);
    Edit_KeyCheck->setEchoMode(profile.cardKeyGiven ? QLineEdit::Password : QLineEdit::Normal);
    Edit_KeySet->setEchoMode(profile.configPasswordGiven ? QLineEdit::Password : QLineEdit::Normal);
    // Read back from the controls, so only the operator's later changes make a difference.
    m_profileChoicesText = chosenSettings();
    setWindowTitle(windowCaption(m_profileName));
}

QByteArray TForm_Com::chosenSettings() const
{
    // The profile's text leaves out a secret that does not apply; the record bytes carry it.
    const Profile profile = currentProfile(m_profileName);
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(profile.configuration);
    return profileText(profile, true) + (record.ok() ? record.value() : QByteArray());
}

QString TForm_Com::recordedProfileName() const
{
    if (m_profileName.isEmpty() || chosenSettings() == m_profileChoicesText)
        return m_profileName;
    // The record is read by tools as well as people: the same words whatever the window's language.
    return m_profileName + QStringLiteral(" (changed)");
}

Profile TForm_Com::currentProfile(const QString& name) const
{
    Profile profile;
    profile.name = name;
    profile.configuration = readCardConfiguration();
    profile.cardKeyGiven = true;
    profile.configPasswordGiven = true;
    return profile;
}

void TForm_Com::saveProfileCommand()
{
    if (m_session->isBusy() || m_closing)
        return;
    const ProfileSaveChoice choice = m_environment.chooseProfileToSave(this);
    if (choice.path.isEmpty())
        return;
    const Result<void, ProfileError> written = writeProfile(
        choice.path, currentProfile(QFileInfo(choice.path).completeBaseName()), choice.withSecrets);
    if (!written.ok()) {
        showProfileError(tr("保存配置失败："), choice.path, true, profileErrorText(written.fault()));
        return;
    }
    // No box for what went well: the operation's panel says it, until the next operation.
    setStatusPanel(ResultPanel,
                   [file = QFileInfo(choice.path).fileName()] { return tr("已保存配置 %1").arg(file); });
}

void TForm_Com::loadProfileCommand()
{
    if (m_session->isBusy() || m_closing)
        return;
    const QString path = m_environment.chooseProfileToLoad(this);
    if (path.isEmpty())
        return;
    const Result<Profile, ProfileError> result = readProfile(path);
    if (!result.ok()) {
        showProfileError(tr("载入配置失败："), path, false, profileErrorText(result.fault()));
        return;
    }
    applyProfile(*result);
    setStatusPanel(ResultPanel,
                   [file = QFileInfo(path).fileName()] { return tr("已载入配置 %1").arg(file); });
}

} // namespace Vorquell
