// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/profilefault.h"
#include "protocol/cardconfiguration.h"
#include "system/result.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// A named card configuration, as a small INI file that names each value in plain words.
// The card key and the configuration password come from a [secrets] group only; a profile
// without one leaves them to the caller's start values.
struct Profile
{
    QString name;
    // Its card key and password are empty unless the profile's secrets gave them.
    CardConfiguration configuration;
    bool cardKeyGiven = false;
    bool configPasswordGiven = false;

    // Puts the start values where the secrets gave nothing.
    void fillStartSecrets(const QString& cardKey, const QString& configPassword);
};

// Largest profile or secrets file read; anything bigger is not one.
constexpr qint64 MaxProfileFileSize = 64 * 1024;

// Reads a profile file and, when secretsPath is given, the separate secrets file (only a
// [secrets] group; its values replace the profile's). A file that holds [secrets] must belong
// to the user and be readable and writable by the owner alone. A missing key takes the
// window's default; the name defaults to the file's base name. Never blocks on a FIFO or
// device.
Result<Profile, ProfileError> readProfile(const QString& path, const QString& secretsPath = QString());

// The profile as INI text; no [profile] group without a name, the [secrets] group only with
// withSecrets, and then only the secrets that apply (no card key without source=block).
QByteArray profileText(const Profile& profile, bool withSecrets);

// Writes profileText atomically, owner-only (0600) with secrets. Refuses a profile that would
// not read back to the same configuration (the window can show a block its sector does not have).
Result<void, ProfileError> writeProfile(const QString& path, const Profile& profile, bool withSecrets);

} // namespace Vorquell
