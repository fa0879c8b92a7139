// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lastchoices.h"

#include "mastercard/profilefile.h"
#include "mastercard/usersettings.h"
#include "tools/words/profilewords.h"
#include "tools/words/settingswords.h"

#include <QDebug>
#include <QFileInfo>

namespace Vorquell {

namespace {

QString choicesFile(const UserFolders& folders)
{
    return folders.config.isEmpty() ? QString() : folders.config + QStringLiteral("last-choices.ini");
}

} // namespace

bool restoresChoices()
{
    return userSetting(RestoreChoicesSetting) == QStringLiteral("true");
}

QString storeRestoresChoices(bool on)
{
    const Result<void, SettingsFault> kept =
        writeUserSetting(RestoreChoicesSetting, on ? QStringLiteral("true") : QStringLiteral("false"));
    return kept.ok() ? QString() : settingsFaultText(kept.fault());
}

std::optional<LastChoices> readLastChoices(const UserFolders& folders)
{
    const QString path = choicesFile(folders);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    const Result<Profile, ProfileError> read = readProfile(path);
    if (!read.ok()) {
        qWarning().noquote() << profileErrorText(read.fault());
        return std::nullopt;
    }
    LastChoices choices{read.value(), userSetting(LastPortSetting).value_or(QString()).toInt()};
    choices.profile.name.clear();
    // A lock is chosen with its question each time: a tick taken over unseen would lock readers for good.
    choices.profile.configuration.locked = false;
    return choices;
}

void keepLastChoices(const UserFolders& folders, const LastChoices& choices)
{
    const QString path = choicesFile(folders);
    if (path.isEmpty())
        return;
    Profile profile = choices.profile;
    profile.name.clear();
    profile.configuration.locked = false;
    if (const Result<void, ProfileError> written = writeProfile(path, profile, false); !written.ok())
        qWarning().noquote() << profileErrorText(written.fault());
    if (const Result<void, SettingsFault> kept =
            writeUserSetting(LastPortSetting, QString::number(choices.port));
        !kept.ok())
        qWarning().noquote() << settingsFaultText(kept.fault());
}

} // namespace Vorquell
