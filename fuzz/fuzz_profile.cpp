// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "mastercard/profile.h"
#include "protocol/cardlayout.h"
#include "tools/words/profilewords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace Vorquell {

namespace {

// The window's own lists: every configuration a profile gives must be one the window can show.
bool showable(const Profile& p)
{
    const CardConfiguration& c = p.configuration;
    const auto within = [](int value, int low, int high) {
        return value >= low && value <= high;
    };
    return c.card && c.format && within(c.sector, 0, c.card->lastSector()) &&
           within(c.block, 0, blocksInSector(c.sector) - 1) && within(c.firstByte, 0, BlockBytes - 1) &&
           within(c.lastByte, 0, BlockBytes - 1) && within(c.pulseWidth, 1, Protocol::MaxPulseUnits) &&
           within(c.pulseInterval, 1, Protocol::MaxPulseUnits) &&
           (c.pulse == PulseChoice::Custom || (c.pulseWidth == Protocol::DefaultPulseWidth &&
                                               c.pulseInterval == Protocol::DefaultPulseInterval)) &&
           (c.cardKey.isEmpty() || c.cardKey.size() == Protocol::CardKeyDigits) &&
           (c.password.isEmpty() || c.password.size() == Protocol::ConfigPasswordDigits);
}

// Owner-only, so a [secrets] group is read rather than refused.
void writeFile(const QString& path, const QByteArray& bytes)
{
    // A new file each time: ext4 flushes a truncated one to disk on close, which slows the run tenfold.
    QFile::remove(path);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

Profile withStartSecrets(Profile profile)
{
    profile.fillStartSecrets(QStringLiteral("5D27A9C3E14B"), QStringLiteral("6B1E4D92"));
    return profile;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

// A profile is a file people pass around: whatever it holds gives an error or a profile the
// window can show, and the text written for a profile reads back to the same choices.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.ini"));
    writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const Result<Profile, ProfileError> result = readProfile(path);
    if (!result.ok()) {
        FUZZ_CHECK(result.fault().file == path);
        FUZZ_CHECK(profileErrorText(result.fault()).startsWith(path + QStringLiteral(": ")));
        return 0;
    }
    FUZZ_CHECK(showable(*result));

    // writeProfile adds only the atomic replacement to this, and its fsync would slow the run.
    const QByteArray text = profileText(withStartSecrets(*result), true);
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    writeFile(copy, text);
    const Result<Profile, ProfileError> again = readProfile(copy);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(profileText(withStartSecrets(*again), true) == text);
    return 0;
}
