#include "mastercard/profileini.h"

#include <QStringDecoder>

namespace Vorquell {

namespace {

bool isComment(const QString& trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Text after a value or a group: nothing, or a comment.
bool onlyCommentFollows(const QString& rest)
{
    return isComment(rest.trimmed());
}

struct ValueRead
{
    QString value;
    QString error;
};

ValueRead readValue(const QString& raw)
{
    const QString text = raw.trimmed();
    if (!text.startsWith(QLatin1Char('"'))) {
        // A ';' only opens a comment after a blank, so "a;b" stays one value.
        for (int i = 1; i < text.size(); ++i) {
            if (text[i] == QLatin1Char(';') && text[i - 1].isSpace())
                return {text.left(i).trimmed(), {}};
        }
        return {text, {}};
    }
    QString value;
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            if (!onlyCommentFollows(text.mid(i + 1)))
                return {{}, QStringLiteral("text after the closing quote")};
            return {value, {}};
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size())
                break;
            const QChar next = text[++i];
            // The character itself is not named: it may be a secret's digit.
            if (next != QLatin1Char('"') && next != QLatin1Char('\\'))
                return {{}, QStringLiteral("a backslash in quotes before neither '\"' nor '\\'")};
            value += next;
            continue;
        }
        value += c;
    }
    return {{}, QStringLiteral("the closing quote is missing")};
}

} // namespace

bool IniDocument::hasGroup(const QString& name) const
{
    for (const IniGroup& group : groups) {
        if (group.name == name)
            return true;
    }
    return false;
}

IniDocument parseIni(const QByteArray& bytes)
{
    IniDocument document;
    if (bytes.contains('\0')) {
        document.error = QStringLiteral("line %1: a NUL byte; this is not a text file")
                             .arg(bytes.left(bytes.indexOf('\0')).count('\n') + 1);
        return document;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        document.error = QStringLiteral("line 1: not UTF-8 text");
        return document;
    }

    const QStringList lines = text.split(QLatin1Char('\n'));
    QString group;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        const QString line = lines[i].trimmed();
        if (isComment(line))
            continue;
        auto fail = [&](const QString& reason) {
            document.error = QStringLiteral("line %1: %2").arg(number).arg(reason);
            return document;
        };
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                return fail(QStringLiteral("a group name without its closing ']'"));
            if (!onlyCommentFollows(line.mid(close + 1)))
                return fail(QStringLiteral("text after the group's closing ']'"));
            group = line.mid(1, close - 1).trimmed();
            if (group.isEmpty())
                return fail(QStringLiteral("a group without a name"));
            document.groups.append({group, number});
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return fail(QStringLiteral("neither \"[group]\" nor \"key=value\""));
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            return fail(QStringLiteral("a value without a key"));
        if (group.isEmpty())
            return fail(QStringLiteral("a key before any [group]"));
        const ValueRead value = readValue(line.mid(equals + 1));
        document.entries.append({group, key, value.value, number, value.error});
    }
    return document;
}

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
