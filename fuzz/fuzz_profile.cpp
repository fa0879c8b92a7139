#include "fuzz/fuzzcheck.h"
#include "mastercard/profile.h"
#include "protocol/cardlayout.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace Vorquell {

namespace {

// The window's own lists: every choice a profile gives must be one the window can show.
bool showable(const Profile& p)
{
    const ConfigChoices& c = p.choices;
    const int lastSector = cardLayoutAt(p.cardTypeIndex).lastSector();
    const int lastBlock = blocksInSector(c.sectorIndex) - 1;
    return c.dataModeIndex >= 0 && c.dataModeIndex <= 1 && c.outModeIndex >= 0 && c.outModeIndex <= 1 &&
           c.wiegandIndex >= 0 && c.wiegandIndex <= 2 && c.abaIndex >= 0 && c.abaIndex <= 4 &&
           c.sectorIndex >= 0 && c.sectorIndex <= lastSector &&
           c.sectorText == QString::number(c.sectorIndex) && c.blockIndex >= 0 && c.blockIndex <= lastBlock &&
           c.rangeStartIndex >= 0 && c.rangeStartIndex <= 15 && c.rangeEndIndex >= 0 &&
           c.rangeEndIndex <= 15 && c.pulseWidthIndex >= 0 && c.pulseWidthIndex <= 254 &&
           c.pulseIntervalIndex >= 0 && c.pulseIntervalIndex <= 254 &&
           (c.cardKey.isEmpty() || c.cardKey.size() == 12) &&
           (c.configPassword.isEmpty() || c.configPassword.size() == 8);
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

    const ProfileResult result = readProfile(path);
    if (!result.ok()) {
        FUZZ_CHECK(result.error.startsWith(path + QStringLiteral(": ")));
        return 0;
    }
    FUZZ_CHECK(showable(result.profile));

    // writeProfile adds only the atomic replacement to this, and its fsync would slow the run.
    const QByteArray text = profileText(withStartSecrets(result.profile), true);
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    writeFile(copy, text);
    const ProfileResult again = readProfile(copy);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(profileText(withStartSecrets(again.profile), true) == text);
    return 0;
}
