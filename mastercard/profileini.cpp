// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/profileini.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace Vorquell {

namespace {

// Splits INI text into groups and entries with their line numbers, in one of two ways. The strict
// reading ends at the first malformed line and records the reason; the other follows QSettings,
// carries on past such lines and sets no error. parseIni goes through the lines once, carrying the
// current group along, and hands the text after the equals sign to a value reader. A fault inside
// a strict value does not end the parse but stays with its entry, so the caller can still name the
// group and key.
bool isComment(const QString& trimmed, IniReading reading = IniReading::Strict)
{
    // An empty text counts as a comment, which is how onlyCommentFollows accepts nothing at all.
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
           (reading == IniReading::Strict && trimmed.startsWith(QLatin1Char('#')));
}

// Text after a value or a group: nothing, or a comment.
bool onlyCommentFollows(const QString& rest)
{
    return isComment(rest.trimmed());
}

// The value is empty whenever a fault is set.
struct ValueRead
{
    QString value;
    std::optional<IniFault> fault;
};

ValueRead readValue(const QString& raw)
{
    const QString text = raw.trimmed();
    if (!text.startsWith(QLatin1Char('"'))) {
        // A ';' only opens a comment after a blank, so "a;b" stays one value.
        for (int i = 1; i < text.size(); ++i) {
            // "ab ;note" gives "ab". The loop starts at 1 because it looks one character back, so
            // a value that begins with ';' is kept whole. A '#' opens no comment here.
            if (text[i] == QLatin1Char(';') && text[i - 1].isSpace())
                return {text.left(i).trimmed(), {}};
        }
        return {text, {}};
    }
    QString value;
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            // After the closing quote a comment needs no blank before it, and '#' works as well as
            // ';'.
            if (!onlyCommentFollows(text.mid(i + 1)))
                return {{}, IniFault::TextAfterQuote};
            return {value, {}};
        }
        if (c == QLatin1Char('\\')) {
            // A backslash at the very end has nothing to escape and leaves the quote open.
            if (i + 1 >= text.size())
                break;
            // Steps over the escaped character, so an escaped quote does not close the value:
            // "a\"b" in quotes gives a"b.
            const QChar next = text[++i];
            // The character itself is not named: it may be a secret's digit.
            if (next != QLatin1Char('"') && next != QLatin1Char('\\'))
                return {{}, IniFault::BadEscape};
            value += next;
            continue;
        }
        value += c;
    }
    return {{}, IniFault::QuoteNotClosed};
}

// Cannot fail. Quotes are dropped wherever they stand and only shield a ';' or allow an escape:
// a"b;c"d;e gives ab;cd.
QString valueAsQSettingsReadsIt(const QString& raw)
{
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            break;
        else if (c == QLatin1Char('\\') && quoted && i + 1 < raw.size())
            value += raw.at(++i);
        else
            value += c;
    }
    return value.trimmed();
}

} // namespace

// True for a header without entries too; the case has to match.
bool IniDocument::hasGroup(const QString& name) const
{
    for (const IniGroup& group : groups) {
        if (group.name == name)
            return true;
    }
    return false;
}

IniDocument parseIni(const QByteArray& bytes, IniReading reading)
{
    const bool strict = reading == IniReading::Strict;
    IniDocument document;
    QString text;
    if (!strict) {
        // Taken as UTF-8 whatever it is, a byte order mark left out.
        text = QString::fromUtf8(bytes).remove(QChar(0xFEFF));
    } else if (bytes.contains('\0')) {
        document.error = IniError{IniFault::NulByte, int(bytes.left(bytes.indexOf('\0')).count('\n') + 1)};
        return document;
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(bytes);
        if (decoder.hasError()) {
            document.error = IniError{IniFault::NotUtf8, 1};
            return document;
        }
    }

    // In the strict reading a carriage return before the line feed goes with trimmed(). The other
    // reading splits at both characters, so such a pair adds an empty line that is skipped but
    // counted.
    const QStringList lines =
        strict ? text.split(QLatin1Char('\n')) : text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    QString group;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (isComment(line, reading))
            continue;
        // A line QSettings would have to guess at: it ends the strict reading with the reason, and
        // reading as QSettings goes on as QSettings does.
        const auto refused = [&](IniFault fault) {
            if (strict)
                document.error = IniError{fault, number};
            // True tells the caller to return at once; false lets it go on with the line.
            return strict;
        };
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            if (close < 0 && refused(IniFault::GroupNotClosed))
                return document;
            if (close >= 0 && !onlyCommentFollows(line.mid(close + 1)) && refused(IniFault::TextAfterGroup))
                return document;
            // Without a closing bracket, mid() takes the rest of the line. For "[ab]" the bracket
            // is at 3, so two characters are taken.
            group = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            if (group.isEmpty() && refused(IniFault::GroupWithoutName))
                return document;
            // Added before the name may be cleared, so the list keeps General while its entries
            // get an empty group.
            document.groups.append({group, number});
            // QSettings reads [General], in any case, as no group at all.
            if (!strict && group.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                group.clear();
            continue;
        }
        // Only the first equals sign divides: "a=b=c" is key a with value b=c.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (refused(IniFault::NotAnEntry))
                return document;
            continue;
        }
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) {
            if (refused(IniFault::ValueWithoutKey))
                return document;
            continue;
        }
        // This gives each strict entry a group from the list, which Interpreter::checkStructure
        // relies on.
        if (group.isEmpty() && refused(IniFault::KeyBeforeGroup))
            return document;
        if (strict) {
            const ValueRead value = readValue(line.mid(equals + 1));
            document.entries.append({group, key, value.value, number, value.fault});
        } else {
            document.entries.append({group, key, valueAsQSettingsReadsIt(line.mid(equals + 1)), number, {}});
        }
    }
    return document;
}

// The reverse of the quoted branch of readValue: a"b becomes "a\"b", and blanks at either end
// survive.
QString quotedIniValue(const QString& value)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // One line per value: line breaks and other controls become blanks.
        quoted += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    }
    return quoted + QLatin1Char('"');
}

} // namespace Vorquell
