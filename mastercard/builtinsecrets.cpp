#include "mastercard/builtinsecrets.h"

#include "protocol/hexcodec.h"

#include <QRegularExpression>
#include <optional>

#ifdef Q_OS_WIN
#include <QSettings>
#else
#include "system/fileaccess.h"

#include <QStandardPaths>
#include <cerrno>
#endif

namespace Vorquell {

namespace {

const QString CardKeyName = QStringLiteral("cardKey");
const QString ConfigPasswordName = QStringLiteral("configPassword");
const QString Group = QStringLiteral("builtin");

QString validated(const QString& fileName, const QString& name, const std::optional<QString>& value,
                  int digits, const QString& fallback, QString& problem)
{
    if (!value)
        return fallback;
    if (!isHexOfLength(*value, digits)) {
        // The edit box would cut a longer value into a valid-looking one; refuse it loudly instead.
        problem = QStringLiteral("%1: setting %2 is not %3 hex digits")
                      .arg(fileName, Group + QLatin1Char('/') + name)
                      .arg(digits);
        qWarning("%s; using the built-in value", qPrintable(problem));
        return fallback;
    }
    return value->toUpper();
}

struct SettingValues
{
    std::optional<QString> cardKey;
    std::optional<QString> configPassword;
};

BuiltinSecrets validatedSecrets(const QString& fileName, const SettingValues& values)
{
    BuiltinSecrets secrets;
    secrets.cardKey =
        validated(fileName, CardKeyName, values.cardKey, 12, BuiltinCardKeyDefault, secrets.problem);
    secrets.configPassword = validated(fileName, ConfigPasswordName, values.configPassword, 8,
                                       BuiltinConfigPasswordDefault, secrets.problem);
    return secrets;
}

#ifndef Q_OS_WIN

constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// A value as QSettings reads it from an INI line, as far as a run of hex digits can come out of
// it: trimmed, a ';' outside double quotes starts a comment, the quotes themselves go.
QString iniValue(const QString& raw)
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

// The two settings from the INI text of the settings file, read the way QSettings reads them:
// groups and keys trimmed and case-sensitive, the last of a key given twice wins. QSettings reads
// only a file it opens itself, and this text comes from the descriptor that was checked.
SettingValues parseSettings(const QByteArray& bytes)
{
    SettingValues values;
    QString group;
    const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString& line : lines) {
        const QString text = line.trimmed().remove(QChar(0xFEFF));
        if (text.startsWith(QLatin1Char('['))) {
            group = text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed();
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (group != Group || equals < 0)
            continue;
        const QString key = text.left(equals).trimmed();
        if (key == CardKeyName)
            values.cardKey = iniValue(text.mid(equals + 1));
        else if (key == ConfigPasswordName)
            values.configPassword = iniValue(text.mid(equals + 1));
    }
    return values;
}

#endif

} // namespace

BuiltinSecrets readBuiltinSecrets()
{
#ifdef Q_OS_WIN
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorquell"),
                             QStringLiteral("MasterCardWriter"));
    const auto value = [&settings](const QString& name) -> std::optional<QString> {
        const QString key = Group + QLatin1Char('/') + name;
        return settings.contains(key) ? std::optional(settings.value(key).toString()) : std::nullopt;
    };
    return validatedSecrets(settings.fileName(), {value(CardKeyName), value(ConfigPasswordName)});
#else
    // This one file only: no organisation-wide file, no system-wide folders.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Vorquell/MasterCardWriter.conf");
    const BuiltinSecrets builtIn{BuiltinCardKeyDefault, BuiltinConfigPasswordDefault, {}};
    const auto refuse = [&](const QString& reason) {
        qWarning("%s: %s; using the built-in card key and password", qPrintable(path), qPrintable(reason));
        return BuiltinSecrets{BuiltinCardKeyDefault, BuiltinConfigPasswordDefault,
                              path + QStringLiteral(": ") + reason};
    };
    // Checked and read through one descriptor, opened without waiting, so a FIFO cannot hold up
    // the start and nothing put at the path meanwhile is read unchecked.
    const OpenedFile file = openRegularFile(path, {FileAccess::Read, true, MaxSettingsFileBytes});
    switch (file.error.fault) {
    case FileFault::None:
        break;
    case FileFault::Directory:
    case FileFault::NotRegular:
        return refuse(QStringLiteral("not a regular file"));
    case FileFault::TooLarge:
        return refuse(QStringLiteral("larger than 64 KB"));
    default:
        if (file.error.code == ENOENT)
            return builtIn;
        return refuse(systemErrorText(file.error.code));
    }
    const ReadResult read = readAtMost(file.descriptor.get(), MaxSettingsFileBytes + 1);
    if (read.error != 0)
        return refuse(systemErrorText(read.error));
    if (read.bytes.size() > MaxSettingsFileBytes)
        return refuse(QStringLiteral("larger than 64 KB"));
    return validatedSecrets(path, parseSettings(read.bytes));
#endif
}

} // namespace Vorquell
