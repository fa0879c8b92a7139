#include "mastercard/usersettings.h"

#include <QFileInfo>
#include <QSettings>

#ifndef Q_OS_WIN
#include "system/fileaccess.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#endif

namespace Vorquell {

namespace {

QSettings openSettings()
{
    return {QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorquell"),
            QStringLiteral("MasterCardWriter")};
}

#ifndef Q_OS_WIN

constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// This one file only: no organisation-wide file, no system-wide folders.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vorquell/MasterCardWriter.conf");
}

// A value as QSettings reads it from an INI line, as far as a run of plain characters can come
// out of it: trimmed, a ';' outside double quotes starts a comment, the quotes themselves go.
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

// The INI text read the way QSettings reads it: groups and keys trimmed and case-sensitive, the
// last of a key given twice wins. QSettings reads only a file it opens itself, and this text
// comes from the descriptor that was checked.
QHash<QString, QString> parseSettings(const QByteArray& bytes)
{
    QHash<QString, QString> values;
    QString group;
    const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString& line : lines) {
        const QString text = line.trimmed().remove(QChar(0xFEFF));
        if (text.startsWith(QLatin1Char('['))) {
            group = text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed();
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = text.left(equals).trimmed();
        values.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key, iniValue(text.mid(equals + 1)));
    }
    return values;
}

#endif

} // namespace

std::optional<QString> UserSettings::value(const QString& key) const
{
    const auto found = values.constFind(key);
    return found == values.constEnd() ? std::nullopt : std::optional(*found);
}

UserSettings readUserSettings()
{
    UserSettings result;
#ifdef Q_OS_WIN
    const QSettings settings = openSettings();
    result.fileName = settings.fileName();
    for (const QString& key : settings.allKeys())
        result.values.insert(key, settings.value(key).toString());
#else
    result.fileName = settingsPath();
    const auto refuse = [&result](const QString& reason) {
        result.problem = result.fileName + QStringLiteral(": ") + reason;
        return result;
    };
    const OpenedFile file = openRegularFile(result.fileName, {FileAccess::Read, true, MaxSettingsFileBytes});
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
            return result;
        return refuse(systemErrorText(file.error.code));
    }
    const ReadResult read = readAtMost(file.descriptor.get(), MaxSettingsFileBytes + 1);
    if (read.error != 0)
        return refuse(systemErrorText(read.error));
    if (read.bytes.size() > MaxSettingsFileBytes)
        return refuse(QStringLiteral("larger than 64 KB"));
    result.values = parseSettings(read.bytes);
#endif
    return result;
}

QString writeUserSetting(const QString& key, const QString& value)
{
    QSettings settings = openSettings();
#ifndef Q_OS_WIN
    // QSettings would wait on a FIFO, and it replaces whatever stands at the path.
    const QFileInfo info(settings.fileName());
    if (info.exists() && !info.isFile())
        return settings.fileName() + QStringLiteral(": not a regular file");
#endif
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return settings.fileName() + QStringLiteral(": cannot be written");
    return {};
}

} // namespace Vorquell
