// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

    // Starts the simulated writer with these options and links COMn to it, in the program's
    // folder or the one given; false when it did not come up.
    bool startSimulator(const QStringList& options = {}, int n = 1, const QString& folder = {})
    {
        const QString link =
            QDir(folder.isEmpty() ? dir.path() : folder).filePath(QStringLiteral("COM%1").arg(n));
        sim.start(WRITER_SIM_PATH, QStringList{"--link", link} + options);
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
        process.setProgram(program);
        process.setArguments(args);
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

    QTemporaryDir dir;
    QString program;
    QString profile;
    QProcess sim;
    QByteArray simOutput;
    QProcess process;
    QString out;
    QString err;
};

} // namespace Vorquell
