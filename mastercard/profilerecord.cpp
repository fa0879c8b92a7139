// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/profilerecord.h"

namespace Vorquell {

// Decodes a card record into a profile, handing a decoder's fault on unchanged, and empties the
// card key and password before the profile reaches the caller.
Result<Profile, RecordDecodeFault> profileFromRecord(const QByteArray& record)
{
    Result<CardConfiguration, RecordDecodeFault> decoded = decodeCardConfiguration(record);
    if (!decoded.ok())
        return failure(decoded.fault());
    Profile profile;
    profile.configuration = std::move(decoded).value();
    profile.configuration.cardKey.clear();
    profile.configuration.password.clear();
    return profile;
}

} // namespace Vorquell
