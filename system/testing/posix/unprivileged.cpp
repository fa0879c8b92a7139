// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/unprivileged.h"

#include "system/testing/childprocess.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace Vorquell {

namespace {

// Lets a test running as root start programs and hand over files as nobody; without root, commands
// and files stay as they are. The command wrapper and the change of owner both take their numbers
// from nobody(), so the program started owns what it was handed.
struct Account
{
    uid_t uid;
    gid_t gid;
};

Account nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    // setpriv and lchown take bare numbers, so a system without this account entry still works.
    return entry ? Account{entry->pw_uid, entry->pw_gid} : Account{65534, 65534};
}

} // namespace

QStringList unprivilegedCommand(const QString& program, const QStringList& args)
{
    if (!isRoot())
        return QStringList{program} + args;
    const Account user = nobody();
    // Without clearing the groups, the program would keep root's supplementary ones.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(user.uid),
                       QStringLiteral("--regid=%1").arg(user.gid), QStringLiteral("--clear-groups"),
                       program} +
           args;
}

bool unprivilegedCanRun()
{
    const QStringList command = unprivilegedCommand(QStringLiteral("true"), {});
    QProcess process;
    process.start(command.first(), command.mid(1));
    // Also false when the command cannot start or runs past 10 seconds.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool handToUnprivileged(const QString& path)
{
    if (!isRoot())
        return true;
    const Account user = nobody();
    const auto give = [&user](const QString& file) {
        // lchown changes a link itself, so no link in the folder hands over a file outside it.
        return ::lchown(QFile::encodeName(file).constData(), user.uid, user.gid) == 0;
    };
    bool given = give(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // give() stands before &&, so one failure does not keep the remaining entries from being
    // tried.
    while (it.hasNext())
        given = give(it.next()) && given;
    return given;
}

} // namespace Vorquell
