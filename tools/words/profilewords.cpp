// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/profilewords.h"

#include "system/fileaccess.h"
#include "tools/words/configwords.h"
#include "tools/words/filewords.h"
#include "tools/words/secretnames.h"
#include "tools/words/shellword.h"

#include <QCoreApplication>
#include <algorithm>

namespace Vorquell {

// The profile's words are English, as the tools print them; the Chinese window gives them in
// Chinese through its translator.
struct ProfileWords
{
    // Words the errors met in reading or saving a profile, as one message with the file, the place
    // in it and, where it helps, a command to run. The public call has reasonText choose a
    // sentence by the error's kind, with small helpers wording file faults, syntax faults, number
    // ranges and values, and then adds the secret's rejection if there is one. Text that might be
    // a secret typed into the wrong place is kept out of the message or replaced by its line
    // number. Each kind reads its own fields of the error, so those must be filled to match it.
    Q_DECLARE_TR_FUNCTIONS(Vorquell::ProfileWords)
};

namespace {

// Gives the bare reason without file or line, since two callers add different places before it: a
// broken line names its number, a broken value its group and key too. A new fault needs a case
// here, as running off the end of the switch is undefined behaviour in a release build.
QString iniFaultText(IniFault fault)
{
    switch (fault) {
    case IniFault::NulByte:
        return ProfileWords::tr("a NUL byte; this is not a text file");
    case IniFault::NotUtf8:
        return ProfileWords::tr("not UTF-8 text");
    case IniFault::GroupNotClosed:
        return ProfileWords::tr("a group name without its closing ']'");
    case IniFault::TextAfterGroup:
        return ProfileWords::tr("text after the group's closing ']'");
    case IniFault::GroupWithoutName:
        return ProfileWords::tr("a group without a name");
    case IniFault::NotAnEntry:
        return ProfileWords::tr("neither \"[group]\" nor \"key=value\"");
    case IniFault::ValueWithoutKey:
        return ProfileWords::tr("a value without a key");
    case IniFault::KeyBeforeGroup:
        return ProfileWords::tr("a key before any [group]");
    case IniFault::TextAfterQuote:
        return ProfileWords::tr("text after the closing quote");
    case IniFault::BadEscape:
        return ProfileWords::tr("a backslash in quotes before neither '\"' nor '\\'");
    case IniFault::QuoteNotClosed:
        return ProfileWords::tr("the closing quote is missing");
    }
    Q_UNREACHABLE();
}

// Each phrase ends in "in" because the range follows it: the value 99 with Sector, low 0 and high
// 39 reads "99" is not a sector in 0..39. Translations have to leave room for the range in the
// same place.
QString numberText(ProfileNumber number)
{
    switch (number) {
    case ProfileNumber::Width:
        return ProfileWords::tr("a width in");
    case ProfileNumber::Interval:
        return ProfileWords::tr("an interval in");
    case ProfileNumber::Sector:
        return ProfileWords::tr("a sector in");
    case ProfileNumber::Block:
        return ProfileWords::tr("a block in");
    case ProfileNumber::ByteOffset:
        return ProfileWords::tr("a byte offset in");
    }
    Q_UNREACHABLE();
}

QString profileFileText(const FileError& error)
{
    // Supplies the profile's own wording for these faults and leaves the rest of the message to
    // fileErrorText. A directory and other irregular files read alike. The size limit is divided
    // as an integer, so the message shows whole kilobytes, rounded down.
    FileFaultWords words;
    words.symbolicLink = ProfileWords::tr("is a symbolic link; give the file itself");
    words.directory = ProfileWords::tr("not a regular file");
    words.notRegular = ProfileWords::tr("not a regular file");
    words.tooLarge =
        ProfileWords::tr("larger than %1 KB, too large for a profile").arg(MaxProfileFileSize / 1024);
    words.kernelFile =
        ProfileWords::tr("not a regular file (a file of the kernel's /proc or /sys), left unread");
    return fileErrorText(error, words);
}

// A value as an error shows it: a short one in quotes, a longer one not at all, since it may be
// a secret typed into the wrong key.
QString shownValue(const QString& value)
{
    constexpr int LongestShown = 4;
    // Exactly four characters are still shown and five are not: 12x appears in quotes, while 12345
    // becomes "the value given". An empty value appears as a pair of quotes.
    if (value.size() > LongestShown)
        return ProfileWords::tr("the value given");
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// A path as one word of the Command Prompt, in Windows' own separators.
QString commandPromptWord(const QString& path)
{
    // The separators are changed before the test, so the quoted and the plain form both carry
    // backslashes. C:/a.ini becomes C:\a.ini, while C:/my files/a.ini has a space and is put in
    // double quotes.
    QString word = path;
    word.replace(QLatin1Char('/'), QLatin1Char('\\'));
    static const QString Special = QStringLiteral(" &|<>^(),;=");
    const bool plain = std::none_of(word.begin(), word.end(), [](QChar c) { return Special.contains(c); });
    return plain ? word : QLatin1Char('"') + word + QLatin1Char('"');
}

// The command that makes `file` its owner's alone. icacls's /inheritance:r drops the rules the
// folder hands down and /grant:r leaves the user's own as full access.
QString ownerOnlyCommand(const QString& file, FileRemedies remedies)
{
    // %USERNAME% is left as it stands for the Command Prompt to fill in when the command is run.
    // Elsewhere mode 600 gives the owner reading and writing and everyone else nothing.
    if (remedies == FileRemedies::AccessLists)
        return QStringLiteral("icacls ") + commandPromptWord(file) +
               QStringLiteral(" /inheritance:r /grant:r \"%USERNAME%:F\"");
    return QStringLiteral("chmod 600 ") + shellWord(file);
}

// COPY is a name for the reader to replace. The advice for a file of another owner uses the same
// word in the command that follows, so the two must stay the same.
QString copyCommand(const QString& file, FileRemedies remedies)
{
    if (remedies == FileRemedies::AccessLists)
        return QStringLiteral("copy ") + commandPromptWord(file) + QStringLiteral(" COPY");
    return QStringLiteral("cp ") + shellWord(file) + QStringLiteral(" COPY");
}

QString reasonText(const ProfileError& e, FileRemedies remedies)
{
    // "FILE: [group] key: ", where the key may be named.
    const QString where = ProfileWords::tr("%1: [%2] %3: ").arg(e.file, e.group, e.key);
    // For faults of the file as a whole, where there is no group or key to point at: it puts just
    // the file's name before the reason.
    const auto named = [&e](const QString& reason) {
        return ProfileWords::tr("%1: %2").arg(e.file, reason);
    };
    switch (e.kind) {
    case ProfileFaultKind::File:
        return named(profileFileText(e.fileError));
    case ProfileFaultKind::NotSaved:
        return named(e.saveError);
    // Only an owner or an administrator may change a file's mode, so the advice is to copy first:
    // the copy belongs to the user who makes it and can then be closed to others. The && skips the
    // second command if copying fails.
    case ProfileFaultKind::SecretsNotOwned:
        return ProfileWords::tr("%1: holds [secrets] but belongs to user %2, not to you; use a copy of "
                                "your own: %3")
            .arg(e.file, e.owner,
                 copyCommand(e.file, remedies) + QStringLiteral(" && ") +
                     ownerOnlyCommand(QStringLiteral("COPY"), remedies));
    case ProfileFaultKind::SecretsOpenToOthers:
        return ProfileWords::tr("%1: holds [secrets] but its %2 lets others read or change it; make it "
                                "owner-only: %3")
            .arg(e.file, e.othersAccess, ownerOnlyCommand(e.file, remedies));
    case ProfileFaultKind::NotIni:
        return named(ProfileWords::tr("line %1: %2").arg(e.line).arg(iniFaultText(e.ini)));
    // The line number is turned into a string so that all five values go in with one arg call.
    // They are then filled in a single pass, and a percent sign in a path or key is not mistaken
    // for a marker.
    case ProfileFaultKind::BadValue:
        return ProfileWords::tr("%1: line %2: [%3] %4: %5")
            .arg(e.file, QString::number(e.line), e.group, e.key, iniFaultText(e.ini));
    // The message points to the line and lists the known groups without repeating the unknown
    // name.
    case ProfileFaultKind::UnknownGroup:
        return ProfileWords::tr("%1: line %2: unknown group; the groups are [profile], [output], [data], "
                                "[protection] and [secrets]")
            .arg(e.file, QString::number(e.line));
    case ProfileFaultKind::NotSecretsGroup:
        return ProfileWords::tr("%1: [%2]: a secrets file holds only [secrets]").arg(e.file, e.group);
    case ProfileFaultKind::UnknownKey: {
        // A stray name may be a secret typed into the wrong place, and in [secrets] any may be a
        // mistyped one: the line stands in for it.
        const bool shown = e.group != QLatin1String("secrets") && unknownNameMayBeShown(e.key, e.choices);
        const QString place =
            shown ? where : ProfileWords::tr("%1: [%2] line %3: ").arg(e.file, e.group).arg(e.line);
        return place + ProfileWords::tr("unknown key; [%1] knows %2")
                           .arg(e.group, e.choices.join(QStringLiteral(", ")));
    }
    // Names both lines, the earlier one first, so the reader can decide which to keep.
    case ProfileFaultKind::GivenTwice:
        return where + ProfileWords::tr("given twice, on lines %1 and %2").arg(e.firstLine).arg(e.line);
    case ProfileFaultKind::NotAChoice:
        // The arg calls belong to the right-hand text alone, as they bind tighter than the plus.
        // The finished place before it may thus hold a percent sign without being filled again.
        // The same holds for the cases below.
        return where + ProfileWords::tr("%1 is not one of %2")
                           .arg(shownValue(e.value), e.choices.join(QLatin1Char('|')));
    case ProfileFaultKind::OutOfRange:
        return where + ProfileWords::tr("%1 is not %2 %3..%4")
                           .arg(shownValue(e.value), numberText(e.number))
                           .arg(e.low)
                           .arg(e.high);
    // States how many digits are needed and leaves the value out altogether, even a short one.
    case ProfileFaultKind::NotHexDigits:
        return where + ProfileWords::tr("not %1 hex digits").arg(e.digits);
    case ProfileFaultKind::OnlyWith:
        return where + ProfileWords::tr("applies only with %1").arg(e.condition);
    case ProfileFaultKind::ControlCharacter:
        return where + ProfileWords::tr("holds a control character");
    // The card and its highest sector both come from the error, so the range shown follows the
    // card: with high at 15 it reads (0..15). The block message does the same with its sector.
    case ProfileFaultKind::SectorNotOnCard:
        return where + ProfileWords::tr("%1 is not a sector of an %2 card (0..%3)")
                           .arg(e.given)
                           .arg(e.card)
                           .arg(e.high);
    case ProfileFaultKind::BlockNotInSector:
        return where + ProfileWords::tr("%1 is not a block of sector %2 (0..%3)")
                           .arg(e.given)
                           .arg(e.sector)
                           .arg(e.high);
    }
    Q_UNREACHABLE();
}

} // namespace

FileRemedies systemFileRemedies()
{
    // Chosen by how the system guards files, since the commands differ: access lists call for
    // icacls and copy, modes for chmod and cp.
    return systemGuardsFilesByAccessLists() ? FileRemedies::AccessLists : FileRemedies::Modes;
}

QString profileErrorText(const ProfileError& error, FileRemedies remedies)
{
    const QString text = reasonText(error, remedies);
    // Most of the message is finished by now; a rejected secret adds its reason in brackets at the
    // end. The test also guards the dereference below.
    if (!error.secretRejection)
        return text;
    return text + QStringLiteral(" (") + rejectionText(*error.secretRejection) + QLatin1Char(')');
}

} // namespace Vorquell
