// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/testing/unprivileged.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace Vorquell {

// The headless writer copied into a program directory of its own (marker, COMn entries, log
// and issuance record stay the test's), run as a real process.
class WriteCardRig
{
public:
    explicit WriteCardRig(bool marker = true)
    {
        program = dir.filePath("vorquell-write-card");
        QFile::copy(WRITE_CARD_PATH, program);
        if (marker) {
            QFile file(dir.filePath("writelog.txt"));
            (void)file.open(QIODevice::WriteOnly);
        }
        profile = dir.filePath("site.ini");
        writeFile(profile, "[profile]\nname=Site A, gate \"1\"\n");
    }

    ~WriteCardRig()
    {
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(3000);
        }
    }

    // From here on the simulator and the program run without root's powers, with copies of
    // both, their folders and files handed to that user.
    bool runUnprivileged()
    {
        simulator = dir.filePath("vorquell-writer-sim");
        if (!QFile::copy(WRITER_SIM_PATH, simulator))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
            const QString path = dir.filePath(QString::fromLatin1(folder).toLower());
            if (!QDir().mkpath(path) ||
                !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner))
                return false;
            environment.insert(QString::fromLatin1(folder), path);
        }
        process.setProcessEnvironment(environment);
        sim.setProcessEnvironment(environment);
        unprivileged = true;
        return handToUnprivileged(dir.path());
    }

    // Starts the simulated writer with these options and links COMn to it, in the program's
    // folder or the one given; false when it did not come up.
    bool startSimulator(const QStringList& options = {}, int n = 1, const QString& folder = {})
    {
        const QString link =
            QDir(folder.isEmpty() ? dir.path() : folder).filePath(QStringLiteral("COM%1").arg(n));
        const QStringList command = commandLine(simulator, QStringList{"--link", link} + options);
        sim.start(command.first(), command.mid(1));
        if (!sim.waitForStarted())
            return false;
        return simulatorSaid("link ");
    }

    // Waits up to `ms` for the simulator to print a line holding `text`.
    bool simulatorSaid(const QByteArray& text, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!simOutput.contains(text)) {
            if (timer.elapsed() > ms || (!sim.waitForReadyRead(50) && sim.state() == QProcess::NotRunning))
                return false;
            simOutput += sim.readAllStandardOutput();
        }
        return true;
    }

    // The path the simulator's link leads to.
    QString simulatorDevice() const
    {
        return QString::fromLocal8Bit(simOutput.left(simOutput.indexOf('\n')));
    }

    // Starts the program; the event loop keeps running while the test waits, so in-process
    // devices answer.
    void start(const QStringList& args)
    {
        const QStringList command = wrapper + commandLine(program, args);
        process.setProgram(command.first());
        process.setArguments(command.mid(1));
        process.start();
    }

    bool finish(int ms = 15000)
    {
        if (process.state() != QProcess::NotRunning) {
            QSignalSpy finished(&process, &QProcess::finished);
            if (!finished.wait(ms))
                return false;
        }
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        return true;
    }

    // Runs the program to its end.
    bool run(const QStringList& args, int ms = 15000)
    {
        start(args);
        return finish(ms);
    }

    // The exchange log the run left next to the program, line by line.
    QStringList logLines() const
    {
        const QStringList logs = QDir(dir.path()).entryList({"*.Log"}, QDir::Files);
        if (logs.size() != 1)
            return {};
        QStringList lines = QString::fromLatin1(readFile(dir.filePath(logs.first()))).split("\r\n");
        lines.removeLast();
        return lines;
    }

    QStringList commandLine(const QString& path, const QStringList& args) const
    {
        return unprivileged ? unprivilegedCommand(path, args) : QStringList{path} + args;
    }

    QTemporaryDir dir;
    QString simulator = QStringLiteral(WRITER_SIM_PATH);
    bool unprivileged = false;
    QString program;
    // Runs the program under this command, e.g. a tracer: its path and options.
    QStringList wrapper;
    QString profile;
    QProcess sim;
    QByteArray simOutput;
    QProcess process;
    QString out;
    QString err;
};

} // namespace Vorquell
