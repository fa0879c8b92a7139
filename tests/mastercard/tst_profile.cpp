// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/profile.h"
#include "mastercard/profilerecord.h"
#include "protocol/configframe.h"
#include "protocol/hexcodec.h"
#include "system/testing/childprocess.h"
#include "system/testing/filenodes.h"
#include "tests/support/profilecases.h"
#include "tests/support/testfiles.h"
#include "tools/words/configwords.h"
#include "tools/words/profilewords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

// Checks the profile reader and writer, the record encoder and the record decoder against each
// other through real files in temporary folders. Profile text is written to disk and read with
// readProfile, and the result is compared as a window frame, an error text, a structured fault or
// a second profile read back from a written copy. The last test starts from raw record bytes
// instead and goes record, profile, text, file, profile, record. A test whose name has a _data
// twin runs once per row that the twin adds, and tests share no state beyond the two start
// secrets. Secrets absent from a profile must be filled in before it is encoded or compared with a
// frame.
Q_DECLARE_METATYPE(Vorquell::ProfileFaultKind)

namespace {

// Twelve and eight hex digits, the forms that [secrets] key and password must have. Both differ
// from the secrets written in the profile texts below, so a compared password shows whether it
// came from a file or from this fallback.
const QString StartKey = QStringLiteral("5D27A9C3E14B");
const QString StartPassword = QStringLiteral("6B1E4D92");

// A folder of profile files written as a person would, with the mode they are given.
struct Files
{
    // Returns the full path, so a call can stand directly as an argument of readProfile. The
    // default mode is octal 0600 because a file holding [secrets] is refused when others can read
    // or change it; tests about sharing pass another mode.
    QString write(const QString& name, const QByteArray& text, int mode = 0600)
    {
        return writeFile(dir.filePath(name), text, mode);
    }

    // Deletes the folder and its contents when it is destroyed, so a Files object has to outlive
    // every read of a path it gave out.
    QTemporaryDir dir;
};

// The frame the window would send for the profile, or the window's rejection text.
QString windowOutcome(Profile profile)
{
    // Fills only the secrets the profile did not give: one read with password=13572468 keeps it,
    // one without gets StartPassword.
    profile.fillStartSecrets(StartKey, StartPassword);
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(profile.configuration);
    // Both outcomes come back as one string, so a row can expect a frame or a rejection in the
    // same column.
    return record.ok() ? BuildConfigFrame(record.value()).hex : rejectionText(record.fault());
}

// The error as the front ends show it; empty when there is none.
template <typename T> QString errorOf(const Result<T, ProfileError>& result)
{
    return result.ok() ? QString() : profileErrorText(result.fault());
}

// Everything the window shows of a profile, secrets included.
QString shown(const Profile& p)
{
    const CardConfiguration& c = p.configuration;
    return QStringList{p.name,
                       c.card->nameText(),
                       c.format->nameText(),
                       QString::number(int(c.source)),
                       QString::number(c.sector),
                       QString::number(c.block),
                       QString::number(int(c.keyType)),
                       c.cardKey,
                       QString::number(c.firstByte),
                       QString::number(c.lastByte),
                       QString::number(int(c.byteOrder)),
                       QString::number(int(c.pulse)),
                       QString::number(c.pulseWidth),
                       QString::number(c.pulseInterval),
                       QString::number(c.locked),
                       QString::number(c.passwordEnabled),
                       c.password}
        .join(QLatin1Char('|'));
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data. Renaming one of a pair without the other leaves the test without its rows.
// Each test makes its own Files, so no test depends on what an earlier one left on disk.
class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void profileGivesTheWindowsFrame_data();
    void profileGivesTheWindowsFrame();
    void badProfileNamesFileKeyAndReason_data();
    void badProfileNamesFileKeyAndReason();
    void badProfileGivesItsFaultWithThePlace_data();
    void badProfileGivesItsFaultWithThePlace();
    void hostileFileIsRefusedWithoutReading_data();
    void hostileFileIsRefusedWithoutReading();
    void secretsNeedAnOwnerOnlyFile_data();
    void secretsNeedAnOwnerOnlyFile();
    void secretsFileOfAnotherUserIsRefused();
    void separateSecretsFileReplacesTheProfilesSecrets();
    void secretsFileHoldsOnlySecrets();
    void writtenProfileReadsBackTheSameChoices_data();
    void writtenProfileReadsBackTheSameChoices();
    void profileWithSecretsIsWrittenOwnerOnly();
    void emptyNameTakesTheFilesNameAndReadsBackTheSame();
    void configurationsNoProfileCanHoldAreNotWritten();
    void recordGivesTheProfileThatMakesItAgain_data();
    void recordGivesTheProfileThatMakesItAgain();
};

void TestProfile::profileGivesTheWindowsFrame_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("secrets"); // a separate file when not empty
    QTest::addColumn<QString>("expected");

    for (const ProfileCase& c : profileCases())
        QTest::newRow(c.name) << c.profile << c.secrets << c.frame;
    // Each offset is within 0..15, so the reader accepts the file; it is the encoder that rejects
    // the range 0 to 5. This row therefore expects a rejection text where the shared cases expect
    // a frame.
    QTest::newRow("the record's own range check gives the window's text")
        << QByteArray("[data]\nsource=block\nfirst-byte=0\nlast-byte=5\n") << QByteArray()
        << QString::fromUtf8("数据块起始结束地址选择错误");
}

void TestProfile::profileGivesTheWindowsFrame()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, secrets);
    QFETCH(QString, expected);

    Files files;
    // An empty path tells readProfile that there is no separate secrets file, so rows without
    // secrets rely on the profile alone.
    const QString secretsPath = secrets.isEmpty() ? QString() : files.write("site.secrets", secrets);
    const Result<Profile, ProfileError> result = readProfile(files.write("site.ini", text), secretsPath);
    // The read must succeed even for the row that expects a rejection, which keeps encoder
    // rejections apart from file errors.
    QVERIFY2(result.ok(), qPrintable(errorOf(result)));
    QCOMPARE(windowOutcome(*result), expected);
}

// Rows give the start of the message after the path, so the expected text may stop early, for
// instance after the first two group names. Several rows put a secret where a name or another
// value belongs, to check that the message does not repeat it.
void TestProfile::badProfileNamesFileKeyAndReason_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error"); // after "FILE: "

    QTest::newRow("unknown group") << QByteArray("[outputs]\nformat=wiegand26\n")
                                   << "line 1: unknown group; the groups are [profile], [output]";
    QTest::newRow("unknown key") << QByteArray("[output]\nformats=wiegand26\n")
                                 << "[output] formats: unknown key; [output] knows format, byte-order";
    QTest::newRow("key given twice") << QByteArray("[data]\ncard=S50\n[output]\n[data]\ncard=S70\n")
                                     << "[data] card: given twice, on lines 2 and 5";
    QTest::newRow("value out of its set")
        << QByteArray("[output]\nformat=wiegand32\n")
        << "[output] format: the value given is not one of wiegand26|wiegand34|wiegand42|aba-6h8d";
    QTest::newRow("values are case-sensitive")
        << QByteArray("[data]\ncard=s70\n") << "[data] card: \"s70\" is not one of S50|S70";
    // This row and the next fix the limit for quoting a wrong value: S500 has four characters and
    // is repeated, S5000 has five and is not. A misplaced card key or password is longer than
    // four, so it stays out of the message.
    QTest::newRow("a value of four characters is shown")
        << QByteArray("[data]\ncard=S500\n") << "[data] card: \"S500\" is not one of S50|S70";
    QTest::newRow("a value of five is not")
        << QByteArray("[data]\ncard=S5000\n") << "[data] card: the value given is not one of S50|S70";
    QTest::newRow("a password in a choice's key")
        << QByteArray("[protection]\nlock=13572468\n")
        << "[protection] lock: the value given is not one of false|true";
    // The twelve-digit value is over the quoting limit, so the message names the allowed range
    // only; the short values 0, 256 and +5 in later rows are quoted.
    QTest::newRow("a card key in a number's key")
        << QByteArray("[output]\npulse=custom\npulse-width=A1B2C3D4E5F6\n")
        << "[output] pulse-width: the value given is not a width in 1..255";
    QTest::newRow("a secret in a group's name")
        << QByteArray("[profile]\nname=Gate\n[secrets A1B2C3D4E5F6]\npassword=13572468\n")
        << "line 3: unknown group; the groups are";
    QTest::newRow("a secret in a group's name, and a value that cannot be read")
        << QByteArray("[secrets A1B2C3D4E5F6]\nkey=\"A1B2C3D4E5F6\n") << "line 1: unknown group";
    // In [secrets] an unknown key is given by its line number instead of its name, since the name
    // itself may be a secret. In [output] the unknown key formats is named.
    QTest::newRow("a secret as a key in [secrets], and a value that cannot be read")
        << QByteArray("[secrets]\nA1B2C3D4E5F6=\"x\n")
        << "[secrets] line 2: unknown key; [secrets] knows key, password";
    QTest::newRow("pulse width with the default pulse")
        << QByteArray("[output]\npulse-width=20\n") << "[output] pulse-width: applies only with pulse=custom";
    QTest::newRow("pulse width 0") << QByteArray("[output]\npulse=custom\npulse-width=0\n")
                                   << "[output] pulse-width: \"0\" is not a width in 1..255";
    QTest::newRow("pulse interval 256") << QByteArray("[output]\npulse=custom\npulse-interval=256\n")
                                        << "[output] pulse-interval: \"256\" is not an interval in 1..255";
    QTest::newRow("a number with a sign") << QByteArray("[output]\npulse=custom\npulse-width=+5\n")
                                          << "[output] pulse-width: \"+5\" is not a width in 1..255";
    // No source is given, so this also shows that the serial number is the default source. A
    // setting that would have no effect is an error, not silently ignored.
    QTest::newRow("sector with the serial number")
        << QByteArray("[data]\nsector=3\n") << "[data] sector: applies only with source=block";
    QTest::newRow("card key with the serial number")
        << QByteArray("[data]\nsource=serial-number\n[secrets]\nkey=A1B2C3D4E5F6\n")
        << "[secrets] key: applies only with source=block";
    // The sector passes two checks. 16 is within 0..39, the range for any card, but an S50 card
    // ends at 15, so the second check refuses it. In the next row 40 fails the first check, even
    // for an S70.
    QTest::newRow("sector an S50 card does not have")
        << QByteArray("[data]\nsource=block\nsector=16\n")
        << "[data] sector: 16 is not a sector of an S50 card (0..15)";
    QTest::newRow("sector beyond any card") << QByteArray("[data]\nsource=block\ncard=S70\nsector=40\n")
                                            << "[data] sector: \"40\" is not a sector in 0..39";
    // Sector 31 is the last S70 sector with 4 blocks and sector 32 the first with 16, so this row
    // and the next sit on both sides of that step. Block 4 passes the general range 0..15 and
    // fails only against its sector; block 16 fails the general range.
    QTest::newRow("block a small sector does not have")
        << QByteArray("[data]\nsource=block\ncard=S70\nsector=31\nblock=4\n")
        << "[data] block: 4 is not a block of sector 31 (0..3)";
    QTest::newRow("block beyond a large sector")
        << QByteArray("[data]\nsource=block\ncard=S70\nsector=32\nblock=16\n")
        << "[data] block: \"16\" is not a block in 0..15";
    QTest::newRow("last byte beyond the block") << QByteArray("[data]\nsource=block\nlast-byte=16\n")
                                                << "[data] last-byte: \"16\" is not a byte offset in 0..15";
    // The key is one digit short. The message tells the required form and leaves the value out,
    // unlike the errors for short choices and numbers.
    QTest::newRow("card key of 11 digits")
        << QByteArray("[data]\nsource=block\n[secrets]\nkey=A1B2C3D4E5F\n")
        << QString::fromUtf8("[secrets] key: not 12 hex digits (密钥错误)");
    QTest::newRow("password with a non-hex digit")
        << QByteArray("[secrets]\npassword=1357246G\n")
        << QString::fromUtf8("[secrets] password: not 8 hex digits (密码错误)");
    QTest::newRow("line that is no setting")
        << QByteArray("[output]\nformat wiegand26\n") << "line 2: neither \"[group]\" nor \"key=value\"";
    QTest::newRow("key before any group") << QByteArray("name=x\n") << "line 1: a key before any [group]";
    // The stray key has an empty value and follows a valid password, yet it is still refused by
    // line number alone.
    QTest::newRow("a stray name in [secrets] is not repeated")
        << QByteArray("[secrets]\npassword=13572468\nA1B2C3D4E5F6=\n")
        << "[secrets] line 3: unknown key; [secrets] knows key, password";
    QTest::newRow("unclosed quote") << QByteArray("[profile]\nname=\"Gate\n")
                                    << "line 2: [profile] name: the closing quote is missing";
    // The explicit length of 17 is needed because QByteArray would otherwise stop at the NUL. It
    // counts 10 bytes for the first line, 6 for name=a and 1 for the NUL, which is therefore the
    // last byte kept.
    QTest::newRow("binary") << QByteArray("[profile]\nname=a\0b\n", 17) << "line 2: a NUL byte";
    // Error texts and names may be printed on a terminal, where an escape sequence would act as a
    // command; the name is refused and the message only says what kind of character it holds.
    QTest::newRow("escape sequence in the name")
        << QByteArray("[profile]\nname=Gate\x1b[2J\n") << "[profile] name: holds a control character";
    QTest::newRow("tab in a quoted name")
        << QByteArray("[profile]\nname=\"a\tb\"\n") << "[profile] name: holds a control character";
    QTest::newRow("not UTF-8") << QByteArray("[profile]\nname=\xff\xfe\n") << "line 1: not UTF-8 text";
}

void TestProfile::badProfileNamesFileKeyAndReason()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);

    Files files;
    const QString path = files.write("site.ini", text);
    const Result<Profile, ProfileError> result = readProfile(path);
    QVERIFY(!result.ok());
    const QString shownError = errorOf(result);
    // Only the start is compared, so a row need not spell out the whole list of groups or keys.
    QVERIFY2(shownError.startsWith(path + ": " + error), qPrintable(shownError));
    // No digit of a secret in any message.
    for (const char* secret : {"A1B2C3", "1357246"})
        QVERIFY(!shownError.contains(QLatin1String(secret)));
}

// Checks the fields of the error that a front end can use without parsing text. Faults found
// before a known group and key are established leave both empty; the others carry the line of the
// offending setting.
void TestProfile::badProfileGivesItsFaultWithThePlace_data()
{
    QTest::addColumn<QByteArray>("text");
    // QFETCH can carry this enum because it is declared as a metatype at the top of the file.
    QTest::addColumn<ProfileFaultKind>("kind");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");

    QTest::newRow("not INI") << QByteArray("[output]\nformat wiegand26\n") << ProfileFaultKind::NotIni << 2
                             << QString() << QString();
    QTest::newRow("unclosed quote") << QByteArray("[profile]\nname=\"Gate\n") << ProfileFaultKind::BadValue
                                    << 2 << "profile"
                                    << "name";
    QTest::newRow("unknown group") << QByteArray("\n[outputs]\n") << ProfileFaultKind::UnknownGroup << 2
                                   << QString() << QString();
    // The fault carries the line of the second card setting, 5, while the text form of the same
    // error names both lines.
    QTest::newRow("key given twice") << QByteArray("[data]\ncard=S50\n[output]\n[data]\ncard=S70\n")
                                     << ProfileFaultKind::GivenTwice << 5 << "data"
                                     << "card";
    QTest::newRow("value out of its set")
        << QByteArray("[data]\ncard=s70\n") << ProfileFaultKind::NotAChoice << 2 << "data"
        << "card";
    QTest::newRow("number out of range") << QByteArray("[output]\npulse=custom\npulse-width=0\n")
                                         << ProfileFaultKind::OutOfRange << 3 << "output"
                                         << "pulse-width";
    QTest::newRow("setting that does not apply")
        << QByteArray("[data]\nsector=3\n") << ProfileFaultKind::OnlyWith << 2 << "data"
        << "sector";
    QTest::newRow("block its sector does not have")
        << QByteArray("[data]\nsource=block\ncard=S70\nsector=31\nblock=4\n")
        << ProfileFaultKind::BlockNotInSector << 5 << "data"
        << "block";
    QTest::newRow("password of the wrong form")
        << QByteArray("[secrets]\npassword=1357246G\n") << ProfileFaultKind::NotHexDigits << 2 << "secrets"
        << "password";
}

void TestProfile::badProfileGivesItsFaultWithThePlace()
{
    QFETCH(QByteArray, text);
    QFETCH(ProfileFaultKind, kind);
    QFETCH(int, line);
    QFETCH(QString, group);
    QFETCH(QString, key);

    Files files;
    const QString path = files.write("site.ini", text);
    const Result<Profile, ProfileError> result = readProfile(path);
    QVERIFY(!result.ok());
    const ProfileError& error = result.fault();
    QCOMPARE(error.kind, kind);
    QCOMPARE(error.file, path);
    QCOMPARE(error.line, line);
    QCOMPARE(error.group, group);
    QCOMPARE(error.key, key);
}

void TestProfile::hostileFileIsRefusedWithoutReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");

    // Opening a FIFO for reading normally waits until a writer appears, so a reader that did not
    // guard against this would hang the test instead of failing it.
    QTest::newRow("FIFO without a writer") << "fifo"
                                           << "not a regular file";
    QTest::newRow("directory") << "directory"
                               << "not a regular file";
    // Uses /dev/zero, which never reaches an end of file; reading it to the end would not finish.
    QTest::newRow("device") << "device"
                            << "not a regular file";
    QTest::newRow("one byte over 64 KB") << "huge"
                                         << "larger than 64 KB, too large for a profile";
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
}

void TestProfile::hostileFileIsRefusedWithoutReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    Files files;
    // The kind doubles as the file name. For "missing" no branch below matches, so the path stays
    // without a file.
    QString path = files.dir.filePath(kind);
    // Each special file is made under the temporary folder except the device, whose path replaces
    // the one above.
    if (kind == "fifo")
        QVERIFY(makeFifo(path, 0600));
    else if (kind == "directory")
        QVERIFY(QDir(files.dir.path()).mkdir(kind));
    else if (kind == "device")
        path = "/dev/zero";
    else if (kind == "huge")
        path = files.write(kind, "[profile]\n;" + QByteArray(64 * 1024 - 10, 'x'));

    // The whole message is compared here, so even a missing file has to be reported with its path
    // in front.
    const Result<Profile, ProfileError> result = readProfile(path);
    QCOMPARE(errorOf(result), path + ": " + error);
}

// Modes are octal. Reading or writing by group or others is enough for refusal: 0640 and 0644
// allow reading, 0602 and 0620 allow changing. An owner-only file need not be writable, so 0400 is
// accepted.
void TestProfile::secretsNeedAnOwnerOnlyFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("profile 0600") << 0600 << false << true;
    QTest::newRow("profile 0400") << 0400 << false << true;
    QTest::newRow("profile 0640") << 0640 << false << false;
    QTest::newRow("profile 0602") << 0602 << false << false;
    QTest::newRow("profile 0620: others may change it") << 0620 << false << false;
    QTest::newRow("secrets file 0600") << 0600 << true << true;
    QTest::newRow("secrets file 0644") << 0644 << true << false;
}

void TestProfile::secretsNeedAnOwnerOnlyFile()
{
    QFETCH(int, mode);
    QFETCH(bool, separate);
    QFETCH(bool, accepted);

    Files files;
    const QByteArray secrets = "[secrets]\npassword=13572468\n";
    // With a separate secrets file the profile is written 0644 and must still be accepted, because
    // the mode matters only for a file that holds [secrets].
    const QString profile =
        files.write("site.ini", separate ? QByteArray("[output]\n") : secrets, separate ? 0644 : mode);
    // The space in the name is deliberate: the suggested chmod command has to quote such a path to
    // work in a shell, while site.ini appears unquoted.
    const QString secretsFile = separate ? files.write("site secrets.ini", secrets, mode) : QString();
    const Result<Profile, ProfileError> result = readProfile(profile, secretsFile);

    QCOMPARE(result.ok(), accepted);
    if (accepted) {
        QCOMPARE(result->configuration.password, QString("13572468"));
        return;
    }
    // The error must name the file that holds the secrets, not the profile that was read along
    // with it.
    const QString refused = separate ? secretsFile : profile;
    QCOMPARE(errorOf(result),
             QStringLiteral("%1: holds [secrets] but its mode 0%2 lets others read or change it; "
                            "make it owner-only: chmod 600 %3")
                 .arg(refused)
                 .arg(mode, 0, 8)
                 .arg(separate ? "'" + refused + "'" : refused));
}

void TestProfile::secretsFileOfAnotherUserIsRefused()
{
    // Changing a file's owner needs root, so an ordinary run skips the test rather than failing
    // it.
    if (!isRoot())
        QSKIP("only root can give a file away");
    Files files;
    const QString path = files.write("site.ini", "[secrets]\npassword=13572468\n");
    // The mode stays 0600, so ownership alone causes the refusal. Root could read the file
    // regardless, which means a failed open cannot pass for the check.
    QVERIFY(setFileOwner(path, 65534, 65534));
    const Result<Profile, ProfileError> result = readProfile(path);
    QVERIFY(errorOf(result).startsWith(path + ": holds [secrets] but belongs to user 65534, not to you"));
}

void TestProfile::separateSecretsFileReplacesTheProfilesSecrets()
{
    Files files;
    const QString profile = files.write("site.ini", "[data]\nsource=serial-number\n"
                                                    "[secrets]\npassword=11111111\n");
    // One secrets file serves block and serial-number profiles alike.
    const QString secrets = files.write("secrets.ini", "[secrets]\nkey=A1B2C3D4E5F6\npassword=13572468\n");
    // The secrets file gives a card key although the source is the serial number. In the profile's
    // own [secrets] that key would be an error, but in a shared secrets file it is allowed.
    const Result<Profile, ProfileError> result = readProfile(profile, secrets);
    QVERIFY2(result.ok(), qPrintable(errorOf(result)));
    QCOMPARE(result->configuration.password, QString("13572468"));
    QVERIFY(result->configPasswordGiven);

    // A copy is filled to show that a password from the separate file counts as given: the start
    // password does not replace it.
    Profile filled = *result;
    filled.fillStartSecrets(StartKey, StartPassword);
    QCOMPARE(filled.configuration.password, QString("13572468"));
}

void TestProfile::secretsFileHoldsOnlySecrets()
{
    Files files;
    // An empty profile is valid and takes the defaults, so the error can only come from the
    // secrets file.
    const QString profile = files.write("site.ini", "");
    const QString secrets = files.write("secrets.ini", "[secrets]\npassword=13572468\n[data]\ncard=S70\n");
    QCOMPARE(errorOf(readProfile(profile, secrets)),
             secrets + ": [data]: a secrets file holds only [secrets]");
}

void TestProfile::writtenProfileReadsBackTheSameChoices_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("withSecrets");

    QTest::newRow("defaults") << QByteArray() << false;
    // The name has outer spaces, double quotes, a semicolon and a backslash, so it survives only
    // if the writer quotes and escapes it. The numbers lie at the ends of their ranges, and the
    // byte range runs from 15 down to 2, which the reader accepts.
    QTest::newRow("every choice away from its default, with secrets")
        << QByteArray("[profile]\nname=\" Gate \\\"4\\\" ; north\\\\ \"\n"
                      "[output]\nformat=aba-8h10d\nbyte-order=high-first\npulse=custom\n"
                      "pulse-width=255\npulse-interval=1\n"
                      "[data]\nsource=block\ncard=S70\nsector=39\nblock=15\nkey-type=B\n"
                      "first-byte=15\nlast-byte=2\n"
                      "[protection]\nlock=true\npassword-enabled=true\n"
                      "[secrets]\nkey=A1B2C3D4E5F6\npassword=13572468\n")
        << true;
    // Secrets are asked for, but the writer must leave the card key out: with the serial number as
    // source, a key in [secrets] would make the copy unreadable.
    QTest::newRow("serial number keeps no card key")
        << QByteArray("[output]\nformat=wiegand34\n[secrets]\npassword=13572468\n") << true;
}

void TestProfile::writtenProfileReadsBackTheSameChoices()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, withSecrets);

    Files files;
    const Result<Profile, ProfileError> original = readProfile(files.write("original.ini", text));
    QVERIFY2(original.ok(), qPrintable(errorOf(original)));
    const QString copy = files.dir.filePath("copy.ini");
    QCOMPARE(errorOf(writeProfile(copy, *original, withSecrets)), QString());

    // For rows with secrets this read also proves that the copy was written owner-only, since
    // readProfile would refuse it otherwise.
    const Result<Profile, ProfileError> again = readProfile(copy);
    QVERIFY2(again.ok(), qPrintable(errorOf(again)));
    QCOMPARE(shown(*again), shown(*original));
    // The flags are compared on their own because equal secrets do not show whether they were
    // given in the file.
    QCOMPARE(again->cardKeyGiven, original->cardKeyGiven);
    QCOMPARE(again->configPasswordGiven, original->configPasswordGiven);
}

void TestProfile::profileWithSecretsIsWrittenOwnerOnly()
{
    Files files;
    // An existing shared file keeps its mode only when no secret goes into it.
    const QString path = files.write("site.ini", "", 0644);
    Profile profile;
    profile.fillStartSecrets(StartKey, StartPassword);

    QCOMPARE(errorOf(writeProfile(path, profile, false)), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("[secrets]"));
    file.close();
    QCOMPARE(fileMode(path), 0644);

    QCOMPARE(errorOf(writeProfile(path, profile, true)), QString());
    QCOMPARE(fileMode(path), 0600);
    const Result<Profile, ProfileError> again = readProfile(path);
    QVERIFY2(again.ok(), qPrintable(errorOf(again)));
    QCOMPARE(again->configuration.password, StartPassword);
    // fillStartSecrets had a card key to offer, but the default source is the serial number, so
    // none is written and none is read back.
    QVERIFY(!again->cardKeyGiven);
}

void TestProfile::emptyNameTakesTheFilesNameAndReadsBackTheSame()
{
    Files files;
    const Result<Profile, ProfileError> read = readProfile(files.write("site-b.ini", "[profile]\nname=\n"));
    QVERIFY2(read.ok(), qPrintable(errorOf(read)));
    // The name is the file name without its .ini ending.
    QCOMPARE(read->name, QString("site-b"));
    const QByteArray text = profileText(*read, false);
    // The copy has a different file name on purpose: if the first text held an empty name, this
    // read would take the name copy instead of site-b.
    const Result<Profile, ProfileError> again = readProfile(files.write("copy.ini", text));
    QVERIFY2(again.ok(), qPrintable(errorOf(again)));
    QCOMPARE(profileText(*again, false), text);
}

void TestProfile::configurationsNoProfileCanHoldAreNotWritten()
{
    // S70 sector 35 block 12, then S50: the window shows block 12 for sector 0.
    Profile odd;
    odd.configuration.source = DataSource::Block;
    odd.configuration.block = 12;
    odd.fillStartSecrets(StartKey, StartPassword);
    Files files;
    const QString path = files.dir.filePath("odd.ini");
    QCOMPARE(errorOf(writeProfile(path, odd, false)),
             path + ": [data] block: 12 is not a block of sector 0 (0..3)");
    // The profile is checked before the file is created, so a refused write leaves nothing behind,
    // not even an empty file.
    QVERIFY(!QFile::exists(path));

    Profile badKey = odd;
    // Block 0 exists in sector 0, which leaves the six-digit key as the only error. Secrets are
    // asked for in the write below because the key is part of the file only then.
    badKey.configuration.block = 0;
    badKey.configuration.cardKey = "A1B2C3";
    QVERIFY(errorOf(writeProfile(path, badKey, true))
                .endsWith(QString::fromUtf8("[secrets] key: not 12 hex digits (密钥错误)")));
    QVERIFY(!QFile::exists(path));
}

// An empty error means the record decodes and must survive the round trip. The refused rows each
// hold a value that no profile could express or the window does not write, and the decoder reports
// it instead of choosing a near value.
void TestProfile::recordGivesTheProfileThatMakesItAgain_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("error");

    QTest::newRow("serial number, defaults")
        << QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200") << "";
    QTest::newRow("block, Wiegand 34, key B, high first, locked")
        << QByteArray::fromHex("FE04051501A1B2C3D4E5F6620128085A1357246801") << "";
    // Hex 29 and 08 are the interval 41 and the width 8. The defaults row has 28 and 08, so a
    // difference of one in the interval already makes the pulse custom.
    QTest::newRow("last block of an S70 card, ABA 8H->10D, pulse 8/41 is custom")
        << QByteArray::fromHex("FE0827FF005D27A9C3E14B2A0029085A6B1E4D9201") << "";
    QTest::newRow("block 12 in sector 0, as the window leaves it after S70 -> S50")
        << QByteArray::fromHex("FE02000C005D27A9C3E14B40002808AA6B1E4D9200")
        << "block 12 is not in sector 0 (blocks 0..3)";
    // The sector byte is hex 28, which is 40, one past the last sector of an S70.
    QTest::newRow("sector on no card") << QByteArray::fromHex("FE0228FF005D27A9C3E14B40002808AA6B1E4D9200")
                                       << "sector 40 is on no card (0..39)";
    QTest::newRow("unknown data mode") << QByteArray::fromHex("0002000000FFFFFFFFFFFF40002808AA6B1E4D9200")
                                       << "data mode 0x00 is not a value the window writes";
    QTest::newRow("unknown output format")
        << QByteArray::fromHex("0103000000FFFFFFFFFFFF40002808AA6B1E4D9200")
        << "output format 0x03 is not a value the window writes";
    QTest::newRow("unknown key type") << QByteArray::fromHex("FE020104025D27A9C3E14B40002808AA6B1E4D9200")
                                      << "key type 0x02 is not a value the window writes";
    QTest::newRow("unknown lock flag") << QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808006B1E4D9200")
                                       << "lock flag 0x00 is not a value the window writes";
    QTest::newRow("pulse width 0") << QByteArray::fromHex("0102000000FFFFFFFFFFFF40002800AA6B1E4D9200")
                                   << "a pulse of 0 units; the window offers 1..255";
    QTest::newRow("serial number with a sector")
        << QByteArray::fromHex("0102030000FFFFFFFFFFFF40002808AA6B1E4D9200")
        << "a serial-number record with sector, block, key type or range bytes the window never writes";
    QTest::newRow("five bytes") << QByteArray::fromHex("0102000000") << "a record has 5 bytes, not 21";
}

void TestProfile::recordGivesTheProfileThatMakesItAgain()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, error);

    const Result<Profile, RecordDecodeFault> made = profileFromRecord(record);
    QCOMPARE(made.ok() ? QString() : recordFaultText(made.fault()), error);
    // A refused record has no profile to continue with; reading the value below needs a successful
    // result.
    if (!error.isEmpty())
        return;
    const QByteArray text = profileText(*made, false);
    QVERIFY(!text.contains("[secrets]"));

    // Read as a file and given the record's secrets, the profile makes the same record.
    Files files;
    // Mode 0644 is accepted because the text holds no secrets.
    Result<Profile, ProfileError> again = readProfile(files.write("made.ini", text, 0644));
    QVERIFY2(again.ok(), qPrintable(errorOf(again)));
    // The text left the secrets out, so they are taken straight from the record: six bytes from
    // offset 5 are the card key and four from offset 16 the password. In the Wiegand 34 row these
    // give A1B2C3D4E5F6 and 13572468.
    again.value().fillStartSecrets(bytesToUnspacedHex(record.mid(5, 6)),
                                   bytesToUnspacedHex(record.mid(16, 4)));
    // Compared as hex so that a mismatch prints readable bytes.
    QCOMPARE(encodeCardConfiguration(again->configuration)->toHex(), record.toHex());
}

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
