// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/programrun.h"

#include <QProcess>

namespace Vorquell {

// Runs a child process to its end and collects its output and exit code, or returns the untouched
// defaults when it cannot start.
ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input,
                      const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    // Signals end of input; a program that reads standard input to its end would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    // After a timeout the child is still running, and the QProcess destructor kills it on return.
    run.finished = process.waitForFinished(timeoutMs);
    if (run.finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace Vorquell
