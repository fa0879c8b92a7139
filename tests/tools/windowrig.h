// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/testing/childprocess.h"
#include "tests/support/ptypair.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>

namespace Vorquell {

// A private X server, and xdotool to press the window's buttons as an operator's mouse does:
// the offscreen platform takes no input from outside the process.
class Display
{
public:
    ~Display()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(3000);
        }
    }

    bool start()
    {
        // The server picks a free display and names it on the descriptor given. Without
        // -noreset it resets when its last client goes, and a window started right after the
        // killed one can find no display.
        m_server.start(QStringLiteral("Xvfb"),
                       {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
        if (!m_server.waitForStarted())
            return false;
        QElapsedTimer timer;
        timer.start();
        QByteArray said;
        while (!said.contains('\n') && timer.elapsed() < 10000) {
            m_server.waitForReadyRead(100);
            said += m_server.readAllStandardOutput();
        }
        m_name = QStringLiteral(":") + QString::fromLatin1(said.trimmed());
        return said.contains('\n');
    }

    QString name() const { return m_name; }

    // xdotool's output lines.
    QStringList xdotool(const QStringList& args) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_name);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), args);
        if (!tool.waitForFinished(10000))
            return {};
        return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QProcess m_server;
    QString m_name;
};

// The window program as an operator runs it, its windows seen and its buttons pressed through
// the X server.
class Window
{
public:
    Window(const Display& display, const QProcessEnvironment& environment) : m_display(display)
    {
        m_process.setProcessEnvironment(environment);
    }

    ~Window()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Runs the window under this command, e.g. a tracer: its path and options. Its windows are
    // then told by the private display alone, as the tracer's process is not the window's.
    QStringList wrapper;

    // Starts it and waits for its main window.
    bool start()
    {
        if (wrapper.isEmpty())
            m_process.start(FORM_COM_PRG_PATH, {});
        else
            m_process.start(wrapper.first(), wrapper.mid(1) + QStringList{FORM_COM_PRG_PATH});
        if (!m_process.waitForStarted())
            return false;
        return QTest::qWaitFor(
            [this] {
                for (const QString& window : shown()) {
                    if (m_display.xdotool({"getwindowname", window}).value(0) == "VorquellV1.1")
                        m_main = window;
                }
                return !m_main.isEmpty();
            },
            15000);
    }

    // Its windows on the screen other than the main one: message boxes.
    QStringList boxes() const
    {
        QStringList boxes = shown();
        boxes.removeAll(m_main);
        return boxes;
    }

    // Waits up to `ms` for a box; gives its caption and closes it with Enter, or empty when none
    // came.
    QString closeNextBox(int ms)
    {
        QString box;
        if (!QTest::qWaitFor(
                [&] {
                    box = boxes().value(0);
                    return !box.isEmpty();
                },
                ms))
            return {};
        const QString caption = m_display.xdotool({"getwindowname", box}).value(0);
        m_display.xdotool({"windowfocus", "--sync", box, "key", "Return"});
        if (!QTest::qWaitFor([&] { return !boxes().contains(box); }, 5000))
            return QStringLiteral("(did not close) ") + caption;
        return caption;
    }

    // Clicks at this point of the main window.
    void click(int x, int y) const
    {
        m_display.xdotool(
            {"mousemove", "--window", m_main, QString::number(x), QString::number(y), "click", "1"});
    }
    void pressOpenPort() const { click(84, 63); }
    void pressGenerate() const { click(86, 311); }

    // Kills the window and removes the lock it left on the line.
    void killIt(const QString& device)
    {
        const qint64 pid = m_process.processId();
        if (pid > 0)
            sendSignal(pid, SIGKILL);
        m_process.waitForFinished(5000);
        if (pid > 0)
            removePortLockLeftBy(device, pid);
    }

    QProcess& process() { return m_process; }
    // The window's own process, which a wrapper's is not.
    qint64 windowPid() const { return m_display.xdotool({"getwindowpid", m_main}).value(0).toLongLong(); }

private:
    QStringList shown() const
    {
        if (!wrapper.isEmpty())
            return m_display.xdotool({"search", "--onlyvisible", "--name", "."});
        return m_display.xdotool(
            {"search", "--onlyvisible", "--pid", QString::number(m_process.processId())});
    }

    const Display& m_display;
    QProcess m_process;
    QString m_main;
};

} // namespace Vorquell
