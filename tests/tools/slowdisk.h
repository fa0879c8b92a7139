// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <chrono>

namespace Vorquell {

// A disk whose every sync takes `delay`: the program runs under strace, which holds each fsync
// and fdatasync back for that long on its way out of the kernel. Empty when strace cannot trace
// here.
inline QStringList slowSyncPrefix(std::chrono::milliseconds delay)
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
            QStringLiteral("inject=fsync,fdatasync:delay_exit=%1").arg(qint64(delay.count()) * 1000),
            "--"};
}

} // namespace Vorquell
