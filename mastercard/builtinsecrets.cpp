#include "builtinsecrets.h"

#include <QRegularExpression>
#include <QSettings>

#ifndef Q_OS_WIN
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString validated(const QSettings& settings, const QString& key, int digits, const QString& fallback)
{
    if (!settings.contains(key)) {
        return fallback;
    }
    const QString value = settings.value(key).toString();
    const QRegularExpression hexDigits(QStringLiteral("\\A[0-9A-Fa-f]{%1}\\z").arg(digits));
    if (!hexDigits.match(value).hasMatch()) {
        // The edit box would cut a longer value into a valid-looking one; refuse it loudly instead.
        qWarning("%s: setting %s is not %d hex digits; using the built-in value",
                 qPrintable(settings.fileName()), qPrintable(key), digits);
        return fallback;
    }
    return value.toUpper();
}

#ifndef Q_OS_WIN

constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

struct FileCheck
{
    bool present = false;
    // Why the file is not read; empty when it may be.
    QString refusal;
};

// Looked at through a descriptor opened without waiting, so a FIFO cannot hold up the start.
FileCheck checkSettingsFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileCheck{} : FileCheck{true, qt_error_string(errno)};
    struct stat status;
    const int statResult = ::fstat(fd, &status);
    const int statError = errno;
    ::close(fd);
    if (statResult != 0)
        return {true, qt_error_string(statError)};
    if (!S_ISREG(status.st_mode))
        return {true, QStringLiteral("not a regular file")};
    if (status.st_size > MaxSettingsFileBytes)
        return {true, QStringLiteral("larger than 64 KB")};
    return {true, {}};
}

#endif

} // namespace

BuiltinSecrets ReadBuiltinSecrets()
{
#ifdef Q_OS_WIN
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorquell"),
                             QStringLiteral("MasterCardWriter"));
    return ReadBuiltinSecrets(settings);
#else
    // This one file only: no organisation-wide file, no system-wide folders.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Vorquell/MasterCardWriter.conf");
    const FileCheck check = checkSettingsFile(path);
    if (!check.present)
        return {BuiltinCardKeyDefault, BuiltinConfigPasswordDefault};
    if (!check.refusal.isEmpty()) {
        qWarning("%s: %s; using the built-in card key and password", qPrintable(path),
                 qPrintable(check.refusal));
        return {BuiltinCardKeyDefault, BuiltinConfigPasswordDefault};
    }
    const QSettings settings(path, QSettings::IniFormat);
    return ReadBuiltinSecrets(settings);
#endif
}

BuiltinSecrets ReadBuiltinSecrets(const QSettings& settings)
{
    return {validated(settings, QStringLiteral("builtin/cardKey"), 12, BuiltinCardKeyDefault),
            validated(settings, QStringLiteral("builtin/configPassword"), 8, BuiltinConfigPasswordDefault)};
}
