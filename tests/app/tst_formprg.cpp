// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/childprocess.h"
#include "tests/support/programrun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Vorquell;

namespace {

// Whether the process has a handler for the signal (its caught-signals mask in /proc).
bool catchesSignal(qint64 pid, int signalNumber)
{
    // SigCgt is a hexadecimal mask in which signal N owns bit N-1. SIGTERM is 15, so a mask of
    // 4000 shifted right by 14 leaves 1 and the answer is true; SIGHUP is 1 and is read without
    // any shift.
    QFile status(QString("/proc/%1/status").arg(pid));
    // A process that has already gone has no status file, so it counts as not catching the signal.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Files in /proc report a size of zero, so the text is read in one go rather than by asking
    // whether the end has been reached.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

} // namespace

// Qt Test pairs each test with the slot of the same name plus _data, and runs the test once for
// every row that slot adds. Renaming one means renaming the other.
class TestFormPrg : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void versionNamesTheCommandTyped_data();
    void versionNamesTheCommandTyped();
    void terminationSignalClosesTheWindow_data();
    void terminationSignalClosesTheWindow();
};

void TestFormPrg::commandLine_data()
{
    // Each row streams its values in the order of these columns, and commandLine() fetches them by
    // the same names and types.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // a piece of standard output
    QTest::addColumn<QString>("error");  // all of standard error

    QTest::newRow("help") << QStringList{"--help"} << 0 << "--profile <FILE>"
                          << "";
    QTest::newRow("help lists the exit statuses")
        << QStringList{"-h"} << 0
        << "Exit status: 0 the window was closed, or help or version printed; 2 bad arguments;\n"
           "128+N closed by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP)."
        << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Form_Com_Prg 1.1\n"
                             << "";
    // Every Qt program takes Qt's own options, with a window or without one.
    QTest::newRow("Qt's options with version")
        << QStringList{"-platform", "offscreen", "--version"} << 0 << "Form_Com_Prg 1.1\n"
        << "";
    QTest::newRow("Qt's options with help")
        << QStringList{"-style", "Fusion", "--help"} << 0 << "--profile <FILE>"
        << "";
    // The message must equal that of the next row, which shows that the Qt options in front change
    // nothing about how a wrong option is reported.
    QTest::newRow("Qt's options do not hide a wrong one")
        << QStringList{"-platform", "offscreen", "--profil", "a.ini"} << 2 << ""
        << "Form_Com_Prg: Unknown option 'profil'. See --help.\n";
    QTest::newRow("unknown option") << QStringList{"--profil", "a.ini"} << 2 << ""
                                    << "Form_Com_Prg: Unknown option 'profil'. See --help.\n";
    QTest::newRow("profile without its file")
        << QStringList{"--profile"} << 2 << ""
        << "Form_Com_Prg: Missing value after '--profile'. See --help.\n";
    QTest::newRow("help names the language option") << QStringList{"--help"} << 0 << "--lang <LANGUAGE>"
                                                    << "";
    QTest::newRow("language without its value")
        << QStringList{"--lang"} << 2 << ""
        << "Form_Com_Prg: Missing value after '--lang'. See --help.\n";
    QTest::newRow("secrets without a profile")
        << QStringList{"--secrets", "keys.ini"} << 2 << ""
        << "Form_Com_Prg: --secrets goes with --profile. See --help.\n";
    // The empty string is still passed as an argument of its own, so this expects a different
    // message from an option with no value after it.
    QTest::newRow("an empty record path")
        << QStringList{"--issued", ""} << 2 << ""
        << "Form_Com_Prg: --issued wants a file; an empty path would keep no record. See --help.\n";
    QTest::newRow("a stray argument") << QStringList{"site.ini"} << 2 << ""
                                      << "Form_Com_Prg: unexpected argument 'site.ini'. See --help.\n";
}

void TestFormPrg::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);

    // Help and version need no display; bad arguments are refused before the window opens.
    const ProgramRun run = runProgram(
        FORM_COM_PRG_PATH, args, {},
        exitCode == 0 ? environmentWithoutDisplay() : QProcessEnvironment::systemEnvironment(), 10000);
    // This comes first because the exit code and the output mean little for a run that was cut off
    // at ten seconds.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode); // -1 for a crash
    QVERIFY2(run.out.contains(output), qPrintable(output));
    // Splitting and joining on the same character keeps the final newline: "QStandardPaths:
    // x\nForm_Com_Prg: y\n" becomes three pieces, the last one empty, and without the first they
    // join to "Form_Com_Prg: y\n".
    const QStringList errorLines = run.err.split('\n');
    // Qt's own notes about the runtime folder are not the program's.
    QStringList own;
    for (const QString& line : errorLines) {
        if (!line.startsWith("QStandardPaths:"))
            own << line;
    }
    QCOMPARE(own.join('\n'), error);
}

void TestFormPrg::versionNamesTheCommandTyped_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");

    QTest::newRow("the installed link") << "vorquell-mastercard" << QStringList{"--version"};
    QTest::newRow("the link's port listing")
        << "vorquell-mastercard" << QStringList{"--list-ports", "--version"};
    QTest::newRow("the program itself") << "Form_Com_Prg" << QStringList{"--version"};
}

// Started through a link, as the package's /usr/bin/vorquell-mastercard starts it, the program
// answers with the name that was typed, not its file's.
void TestFormPrg::versionNamesTheCommandTyped()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath(command);
    // A symbolic link's relative target is resolved from the link's own folder, so the program's
    // path has to be absolute for this to start.
    QVERIFY(QFile::link(FORM_COM_PRG_PATH, link));
    const ProgramRun run = runProgram(link, args, {}, environmentWithoutDisplay(), 10000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    // The whole of standard output is compared, so the row with --list-ports also proves that no
    // listing is printed beside the version.
    QCOMPARE(run.out, command + " 1.1\n");
}

void TestFormPrg::terminationSignalClosesTheWindow_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
}

// The window runs until its event loop takes the signal, then closes and says which it was.
void TestFormPrg::terminationSignalClosesTheWindow()
{
    QFETCH(int, signalNumber);
    // The program gets an empty configuration folder instead of the user's. Declared before the
    // process, it is destroyed after it, so the folder outlives the program even when a check
    // fails early.
    const QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", config.path());
    QProcess window;
    window.setProcessEnvironment(environment);
    window.start(FORM_COM_PRG_PATH, {});
    QVERIFY(window.waitForStarted());
    // Having started does not mean having installed the handler. A signal sent too soon would take
    // its default action and kill the process, so the mask is polled until the handler appears.
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(window.processId(), signalNumber), 10000);
    QVERIFY(sendSignal(window.processId(), signalNumber));
    QVERIFY(window.waitForFinished(10000));
    // A process killed by the signal itself would be reported as CrashExit, so this tells an
    // orderly close from a plain death.
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129, as the
    // help text promises.
    QCOMPARE(window.exitCode(), 128 + signalNumber);
}

// The test process only starts children and reads their results, so it runs without a GUI
// application and needs no display itself.
QTEST_GUILESS_MAIN(TestFormPrg)
#include "tst_formprg.moc"
