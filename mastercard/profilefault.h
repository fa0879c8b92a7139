// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/profileini.h"
#include "protocol/cardconfiguration.h"
#include "system/fileaccess.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Vorquell {

enum class ProfileFaultKind
{
    // The file.
    File,                // not read, or not written: the file error says why
    NotSaved,            // the save itself failed: saveError is the saver's account
    SecretsNotOwned,     // holds [secrets] but belongs to another user (owner)
    SecretsOpenToOthers, // holds [secrets] but others may read or change it (othersAccess)
                         // Its text.
    NotIni,              // a line that is no INI (ini, line)
    BadValue,            // a value that cannot be read (ini, line, group, key)
    UnknownGroup,        // line; the group is not named, it may hold a secret
    NotSecretsGroup,     // a group other than [secrets] in a secrets file (group)
    UnknownKey,          // group, key, line, choices: the keys the group knows
    GivenTwice,          // group, key, firstLine, line
    NotAChoice,          // group, key, value, choices
    OutOfRange,          // group, key, value, number, low, high
    NotHexDigits,        // a secret of the wrong form (group, key, digits, secretRejection)
    OnlyWith,            // group, key, condition: the setting it applies with
    ControlCharacter,
    SectorNotOnCard,  // given (the sector), card, high (its last sector)
    BlockNotInSector, // given (the block), sector, high (its last block)
};

// What a number in a profile counts.
enum class ProfileNumber
{
    Width,
    Interval,
    Sector,
    Block,
    ByteOffset,
};

// Why a profile was not read or written, with the facts to name the file, the line, the group
// and the key. A value is kept as given: the words decide whether it may be shown, since it may
// be a secret typed into the wrong key.
struct ProfileError
{
    ProfileFaultKind kind = ProfileFaultKind::File;
    QString file;
    int line = 0;
    int firstLine = 0; // GivenTwice
    QString group;
    QString key;
    QString value;
    QStringList choices;
    ProfileNumber number = ProfileNumber::Width;
    int low = 0;
    int high = 0;
    int given = 0;
    int sector = 0;
    QString card;      // the card type's name
    QString condition; // "pulse=custom"
    int digits = 0;
    IniFault ini = IniFault::NotAnEntry;
    FileError fileError;
    QString saveError;
    QString owner;        // SecretsNotOwned: as the system names the file's owner
    QString othersAccess; // SecretsOpenToOthers: who else may read it, as the system tells it
    // A secret of the wrong form also carries the check it fails, which the front ends word in
    // their language after the text.
    std::optional<ConfigRejection> secretRejection;
};

} // namespace Vorquell
