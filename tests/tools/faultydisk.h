// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <chrono>

namespace Vorquell {

// The program runs under strace, which changes what its syncs (fsync, fdatasync) do as `inject`
// says. Empty when strace cannot trace here.
inline QStringList faultySyncPrefix(const QString& inject)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return {};
    QProcess probe;
    probe.start(strace, {"-qq", "-o", "/dev/null", "true"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return {};
    return {strace,
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-e",
            "trace=fsync,fdatasync",
            "-e",
            QStringLiteral("inject=") + inject,
            "--"};
}

// A disk whose every sync takes `delay`, held back on its way out of the kernel.
inline QStringList slowSyncPrefix(std::chrono::milliseconds delay)
{
    return faultySyncPrefix(
        QStringLiteral("fsync,fdatasync:delay_exit=%1").arg(qint64(delay.count()) * 1000));
}

// A disk whose n-th fdatasync (counting from 1) fails with EIO.
inline QStringList failingDataSyncPrefix(int n)
{
    return faultySyncPrefix(QStringLiteral("fdatasync:error=EIO:when=%1").arg(n));
}

} // namespace Vorquell
