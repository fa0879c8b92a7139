// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace Vorquell {

// Why a line, or the value on it, does not read as INI.
enum class IniFault
{
    NulByte,
    NotUtf8,
    GroupNotClosed,   // "[name" without its ']'
    TextAfterGroup,   // more than a comment after the ']'
    GroupWithoutName, // "[]"
    NotAnEntry,       // neither "[group]" nor "key=value"
    ValueWithoutKey,  // "=value"
    KeyBeforeGroup,
    // A value's own faults.
    TextAfterQuote,
    BadEscape, // a backslash in quotes before neither '"' nor '\'
    QuoteNotClosed,
};

struct IniError
{
    IniFault fault = IniFault::NotAnEntry;
    int line = 0;
};

// The lines of an INI file: a profile, read strictly enough to tell a duplicate key or a stray
// line from a setting (QSettings merges the first and skips the second without a word), or the
// user settings, which QSettings writes, read as QSettings reads them.
struct IniEntry
{
    QString group;
    QString key;
    QString value;
    int line = 0;
    // Why the value could not be read (value empty then). Left to the reader, who knows which
    // group and key names may be shown: an unknown one may be a mistyped secret.
    std::optional<IniFault> valueFault;
};

struct IniGroup
{
    QString name;
    int line = 0;
};

struct IniDocument
{
    QList<IniGroup> groups; // every [group] line, in file order
    QList<IniEntry> entries;
    std::optional<IniError> error; // none when the text reads as INI

    bool ok() const { return !error.has_value(); }
    bool hasGroup(const QString& name) const;
};

enum class IniReading
{
    // UTF-8 text of "[group]" and "key=value" lines, nothing else. Blank lines and lines starting
    // with ';' or '#' are comments, and so is the rest of a line from a ';' after a blank. A value
    // in double quotes keeps everything inside them; \" and \\ stand for a quote and a backslash
    // there.
    Strict,
    // As QSettings reads its own files, as far as a run of plain characters can come out of them:
    // a line it cannot read is passed over, a key may stand before any group, CR ends a line too,
    // a '#' starts no comment, a ';' outside double quotes starts one anywhere, and a backslash
    // in quotes keeps the character after it. The last of a key given twice is the one QSettings
    // keeps.
    AsQSettings,
};

IniDocument parseIni(const QByteArray& bytes, IniReading reading = IniReading::Strict);

// A value the way parseIni reads it back unchanged: in quotes, on one line.
QString quotedIniValue(const QString& value);

} // namespace Vorquell
