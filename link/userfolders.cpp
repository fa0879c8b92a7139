#include "link/userfolders.h"

#include "system/fileaccess.h"

#include <QDir>
#include <optional>
#include <utility>

namespace Vorquell {

namespace {

using Kind = UserFolderFault::Kind;

// An environment variable as a folder: its text when that is an absolute path, none when it is
// not, and a fault when the file-name encoding cannot read it.
struct BaseFolder
{
    std::optional<QString> path;
    std::optional<UserFolderFault> fault;
};

BaseFolder baseFolder(const char* variable)
{
    const std::optional<QString> value = fileNameAsText(qgetenv(variable));
    if (!value)
        return {std::nullopt, UserFolderFault{Kind::NotText, QString::fromLatin1(variable)}};
    if (!QDir::isAbsolutePath(*value))
        return {};
    return {value, std::nullopt};
}

} // namespace

UserFolders UserFolders::current()
{
    UserFolders folders;
    const BaseFolder home = baseFolder("HOME");
    const auto note = [&folders](const UserFolderFault& fault) {
        for (const UserFolderFault& known : std::as_const(folders.faults)) {
            if (known.variable == fault.variable)
                return;
        }
        folders.faults.append(fault);
    };
    const auto vorquellUnder = [&](const char* variable, const QString& homeRelative) -> QString {
        const BaseFolder own = baseFolder(variable);
        if (own.fault) {
            note(*own.fault);
            return {};
        }
        // XDG base directories must be absolute; a relative value counts as not set.
        if (own.path)
            return QDir::cleanPath(*own.path + QStringLiteral("/Vorquell")) + QLatin1Char('/');
        // Qt would take an empty HOME for the root, and a relative one would put the folder
        // under wherever the program was started.
        if (!home.path) {
            note(home.fault.value_or(UserFolderFault{Kind::NotAbsolute, QStringLiteral("HOME")}));
            return {};
        }
        return QDir::cleanPath(*home.path + homeRelative + QStringLiteral("/Vorquell")) + QLatin1Char('/');
    };
    folders.config = vorquellUnder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    folders.state = vorquellUnder("XDG_STATE_HOME", QStringLiteral("/.local/state"));
    return folders;
}

} // namespace Vorquell
