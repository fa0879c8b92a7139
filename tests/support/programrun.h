// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace Vorquell {

// What one run of a program gave.
struct ProgramRun
{
    bool finished = false; // by itself, within the time allowed
    int exitCode = -1;     // -1 when it crashed or did not finish
    QString out;
    QString err;
};

// Runs the program with these arguments and this standard input (then closed) to its end.
ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 5000);

// The test's environment without any display, for commands that must need none.
QProcessEnvironment environmentWithoutDisplay();

} // namespace Vorquell
