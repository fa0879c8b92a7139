#pragma once

#include "protocol/configrecord.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// A named set of the window's choices, as a small INI file that names each in plain words.
// The card key and the configuration password come from a [secrets] group only; a profile
// without one leaves them to the caller's start values.
struct Profile
{
    QString name;
    int cardTypeIndex = 0; // 0 = S50, 1 = S70: decides the sector list, not carried in the record
    int pulseIndex = 0;    // 0 = default (width 8, interval 40), 1 = custom
    // The choices as the window's controls hold them; cardKey and configPassword are empty
    // unless the profile's secrets gave them.
    ConfigChoices choices;
    bool cardKeyGiven = false;
    bool configPasswordGiven = false;

    // Puts the start values where the secrets gave nothing.
    void fillStartSecrets(const QString& cardKey, const QString& configPassword);
};

struct ProfileResult
{
    Profile profile;
    QString error; // "FILE: [group] key: reason" and the like; empty when the profile was read

    bool ok() const { return error.isEmpty(); }
};

// Largest profile or secrets file read; anything bigger is not one.
constexpr qint64 MaxProfileFileSize = 64 * 1024;

// Reads a profile file and, when secretsPath is given, the separate secrets file (only a
// [secrets] group; its values replace the profile's). A file that holds [secrets] must belong
// to the user and be readable and writable by the owner alone. A missing key takes the
// window's default; the name defaults to the file's base name. Never blocks on a FIFO or
// device, and no error shows a key or password digit.
ProfileResult readProfile(const QString& path, const QString& secretsPath = QString());

// The profile as INI text; no [profile] group without a name, the [secrets] group only with
// withSecrets, and then only the secrets that apply (no card key without source=block).
QByteArray profileText(const Profile& profile, bool withSecrets);

// Writes profileText atomically, owner-only (0600) with secrets. Refuses a profile that would
// not read back to the same choices (the window can show a block its sector does not have).
// Returns the error, empty on success.
QString writeProfile(const QString& path, const Profile& profile, bool withSecrets);

} // namespace Vorquell
