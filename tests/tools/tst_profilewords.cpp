// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/fileaccess.h"
#include "tools/words/profilewords.h"

#include <QTest>

using namespace Vorquell;

// Checks the sentences that tell a user what is wrong with a profile, and above all that they
// don't repeat what may be a secret. Helpers build each error in layers, from kind and file up to
// the entry and line, and a row then sets the few fields its fault needs. The first two tables fix
// the system's remedies explicitly, so POSIX and Windows commands are both tested on any platform.
// The last test leaves that choice to the program and checks that it fits the system it runs on.
Q_DECLARE_METATYPE(Vorquell::ProfileError)

namespace {

// Has no space or quote, so the commands built from it show it bare; the rows about quoting set a
// path of their own.
const QString File = QStringLiteral("/home/op/site.ini");

// The base of the other two helpers. Fields not set here keep their defaults, and a row must fill
// in those its sentence prints.
ProfileError fault(ProfileFaultKind kind)
{
    ProfileError e;
    e.kind = kind;
    e.file = File;
    return e;
}

// Group and key are set for both kinds of fault, but the NotIni rows expect just the line, while
// the BadValue rows expect "[profile] name" after it.
ProfileError ini(ProfileFaultKind kind, IniFault iniFault, int line)
{
    ProfileError e = fault(kind);
    e.ini = iniFault;
    e.line = line;
    e.group = QStringLiteral("profile");
    e.key = QStringLiteral("name");
    return e;
}

// The line is fixed at 7. A text that shows 7 has located the entry by its line, and one without
// it has named the key.
ProfileError onEntry(ProfileFaultKind kind, const QString& group, const QString& key)
{
    ProfileError e = fault(kind);
    e.group = group;
    e.key = key;
    e.line = 7;
    return e;
}

} // namespace

class TestProfileWords : public QObject
{
    Q_OBJECT

private slots:
    void faultNamesFileLineAndKey_data();
    void faultNamesFileLineAndKey();
    void secretsHintsWorkOnTheirSystem_data();
    void secretsHintsWorkOnTheirSystem();
    void secretsHintsAreThisSystems();
};

void TestProfileWords::faultNamesFileLineAndKey_data()
{
    QTest::addColumn<ProfileError>("error");
    QTest::addColumn<QString>("text");

    ProfileError folder = fault(ProfileFaultKind::File);
    // The system's "Is a directory" is given but must not appear: the profile's own words take its
    // place.
    folder.fileError = {FileFault::Directory, SystemError(QStringLiteral("Is a directory"))};
    QTest::newRow("a folder") << folder << File + ": not a regular file";
    ProfileError link = fault(ProfileFaultKind::File);
    link.fileError = {FileFault::SymbolicLink,
                      SystemError(QStringLiteral("Too many levels of symbolic links"))};
    QTest::newRow("saved over a link") << link << File + ": is a symbolic link; give the file itself";
    ProfileError huge = fault(ProfileFaultKind::File);
    huge.fileError = {FileFault::TooLarge, {}};
    QTest::newRow("too large") << huge << File + ": larger than 64 KB, too large for a profile";
    ProfileError notSaved = fault(ProfileFaultKind::NotSaved);
    // A failed save carries its reason as plain text in `saveError`, not in `fileError`, and that
    // reason is shown as it stands.
    notSaved.saveError = QStringLiteral("No space left on device");
    QTest::newRow("not saved") << notSaved << File + ": No space left on device";

    ProfileError foreign = fault(ProfileFaultKind::SecretsNotOwned);
    // Inside single quotes a shell takes no escapes, so the apostrophe closes the quote, is
    // written as \\' in the C++ literal, and opens a new one. The start of the sentence keeps the
    // path as it is, since that part is for reading and not for pasting.
    foreign.file = QStringLiteral("/srv/it's.ini");
    foreign.owner = QStringLiteral("65534");
    QTest::newRow("secrets of another user, a path the shell must quote")
        << foreign
        << "/srv/it's.ini: holds [secrets] but belongs to user 65534, not to you; use a copy of your own: "
           "cp '/srv/it'\\''s.ini' COPY && chmod 600 COPY";
    ProfileError open = fault(ProfileFaultKind::SecretsOpenToOthers);
    // The mode arrives as finished words and is set into the sentence, which lets the Windows
    // table below pass an access list in the same field.
    open.othersAccess = QStringLiteral("mode 0644");
    QTest::newRow("secrets others may read")
        << open
        << File +
               ": holds [secrets] but its mode 0644 lets others read or change it; make it owner-only: "
               "chmod 600 " +
               File;

    // A broken group line belongs to no entry, so the place is the line alone, although ini() has
    // filled in a group and key.
    QTest::newRow("group not closed") << ini(ProfileFaultKind::NotIni, IniFault::GroupNotClosed, 3)
                                      << File + ": line 3: a group name without its closing ']'";
    QTest::newRow("text after a group") << ini(ProfileFaultKind::NotIni, IniFault::TextAfterGroup, 3)
                                        << File + ": line 3: text after the group's closing ']'";
    QTest::newRow("group without a name") << ini(ProfileFaultKind::NotIni, IniFault::GroupWithoutName, 3)
                                          << File + ": line 3: a group without a name";
    QTest::newRow("value without a key") << ini(ProfileFaultKind::NotIni, IniFault::ValueWithoutKey, 3)
                                         << File + ": line 3: a value without a key";
    // Here the entry is known, so the text gives the line and then the group and key.
    QTest::newRow("text after a quote") << ini(ProfileFaultKind::BadValue, IniFault::TextAfterQuote, 2)
                                        << File + ": line 2: [profile] name: text after the closing quote";
    QTest::newRow("a stray backslash")
        << ini(ProfileFaultKind::BadValue, IniFault::BadEscape, 2)
        << File + ": line 2: [profile] name: a backslash in quotes before neither '\"' nor '\\'";

    ProfileError twice = onEntry(ProfileFaultKind::GivenTwice, "data", "card");
    twice.firstLine = 2;
    QTest::newRow("given twice") << twice << File + ": [data] card: given twice, on lines 2 and 7";
    ProfileError strayKey = onEntry(ProfileFaultKind::UnknownKey, "secrets", "A1B2C3D4E5F6");
    strayKey.choices = QStringList{"key", "password"};
    QTest::newRow("a stray key in [secrets] is told by its line")
        << strayKey << File + ": [secrets] line 7: unknown key; [secrets] knows key, password";
    const QStringList dataKeys{"source", "sector", "block", "key-type", "first-byte", "last-byte"};
    // Varies just the key, so the rows below differ in nothing but whether that name may be shown.
    const auto unknownInData = [&](const QString& key) {
        ProfileError e = onEntry(ProfileFaultKind::UnknownKey, "data", key);
        e.choices = dataKeys;
        return e;
    };
    const QString dataKnows = "unknown key; [data] knows " + dataKeys.join(", ");
    // "sectr" is close to the known "sector" and is repeated, which helps the user find the slip.
    QTest::newRow("a misspelt key is named")
        << unknownInData("sectr") << File + ": [data] sectr: " + dataKnows;
    // The guard isn't limited to [secrets]: a name that looks like a card key is withheld in
    // [data] too.
    QTest::newRow("a card key where a key's name goes is told by its line")
        << unknownInData("A1B2C3D4E5F6") << File + ": [data] line 7: " + dataKnows;
    // At 9 characters this is shorter than "first-byte", so length alone can't be what withholds
    // it; the row keeps a name with a run of digits out of the message.
    QTest::newRow("a password within a name")
        << unknownInData("x13572468") << File + ": [data] line 7: " + dataKnows;
    // Letters alone, but 17 characters against 10 for the longest known key, "first-byte", so it
    // is withheld as well.
    QTest::newRow("a name longer than any known one")
        << unknownInData("passwordisgoodone") << File + ": [data] line 7: " + dataKnows;
    // The value is one past the upper bound: 16 against 0..15. Unlike a secret, it is quoted back
    // to the user.
    ProfileError offset = onEntry(ProfileFaultKind::OutOfRange, "data", "first-byte");
    offset.value = QStringLiteral("16");
    offset.number = ProfileNumber::ByteOffset;
    offset.high = 15;
    QTest::newRow("out of range") << offset
                                  << File + ": [data] first-byte: \"16\" is not a byte offset in 0..15";
    // The error holds the required form, 12 digits, and the kind of rejection, but not the value
    // that was typed, so the sentence can't reveal it.
    ProfileError key = onEntry(ProfileFaultKind::NotHexDigits, "secrets", "key");
    key.digits = 12;
    key.secretRejection = ConfigRejection::CardKey;
    QTest::newRow("a card key of the wrong form")
        << key << File + QString::fromUtf8(": [secrets] key: not 12 hex digits (密钥错误)");
}

void TestProfileWords::faultNamesFileLineAndKey()
{
    QFETCH(ProfileError, error);
    QFETCH(QString, text);
    // Modes is passed explicitly, so the chmod and cp hints in the table are expected on Windows
    // as well.
    QCOMPARE(profileErrorText(error, FileRemedies::Modes), text);
}

void TestProfileWords::secretsHintsWorkOnTheirSystem_data()
{
    QTest::addColumn<ProfileError>("error");
    QTest::addColumn<QString>("text");

    // The command needs backslashes, and quotes because of the space, while the start of the
    // sentence keeps the path with the slashes it was given.
    ProfileError open = fault(ProfileFaultKind::SecretsOpenToOthers);
    open.file = QStringLiteral("C:/Users/op/Site Files/site.ini");
    open.othersAccess = QStringLiteral("access list (BUILTIN\\Users)");
    QTest::newRow("open to others, a path with a space")
        << open
        << "C:/Users/op/Site Files/site.ini: holds [secrets] but its access list (BUILTIN\\Users) lets "
           "others read or change it; make it owner-only: icacls \"C:\\Users\\op\\Site Files\\site.ini\" "
           "/inheritance:r /grant:r \"%USERNAME%:F\"";
    ProfileError foreign = fault(ProfileFaultKind::SecretsNotOwned);
    foreign.file = QStringLiteral("C:/data/site.ini");
    foreign.owner = QStringLiteral("PC\\bob");
    QTest::newRow("another user's")
        << foreign
        << "C:/data/site.ini: holds [secrets] but belongs to user PC\\bob, not to you; use a copy of your "
           "own: copy C:\\data\\site.ini COPY && icacls COPY /inheritance:r /grant:r \"%USERNAME%:F\"";
}

void TestProfileWords::secretsHintsWorkOnTheirSystem()
{
    QFETCH(ProfileError, error);
    QFETCH(QString, text);
    const QString said = profileErrorText(error, FileRemedies::AccessLists);
    QCOMPARE(said, text);
    // Repeats the rule apart from the exact texts, so a new row whose expected text held a POSIX
    // command would still fail. The space after "cp" makes it match the command as a word.
    QVERIFY2(!said.contains(QStringLiteral("chmod")) && !said.contains(QStringLiteral("cp ")),
             qPrintable(said));
}

void TestProfileWords::secretsHintsAreThisSystems()
{
    // Under Wine this is the Windows build's choice, which no POSIX command may reach.
    for (ProfileFaultKind kind : {ProfileFaultKind::SecretsOpenToOthers, ProfileFaultKind::SecretsNotOwned}) {
        // No remedies are passed, so the program picks them. The owner and access fields stay at
        // their defaults, since the checks look at the command and not the full sentence.
        const QString said = profileErrorText(fault(kind));
        QVERIFY2(said.contains(systemGuardsFilesByAccessLists() ? QStringLiteral("icacls ")
                                                                : QStringLiteral("chmod 600 ")),
                 qPrintable(said));
        // The right command alone isn't enough: a text that offered both systems' commands would
        // pass the check above and fail here.
        QVERIFY2(!said.contains(systemGuardsFilesByAccessLists() ? QStringLiteral("chmod")
                                                                 : QStringLiteral("icacls")),
                 qPrintable(said));
    }
}

QTEST_GUILESS_MAIN(TestProfileWords)
#include "tst_profilewords.moc"
