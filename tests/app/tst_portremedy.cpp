// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/portdoctor.h"
#include "app/windowlanguage.h"
#include "link/apdcomport.h"
#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"
#include "link/portmap.h"
#include "link/portsurvey.h"
#include "system/testing/childprocess.h"
#include "tests/support/ptypair.h"
#include "tools/words/portwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// Runs the command that a port failure message suggests in a real shell and checks that COM4 then
// opens. Each row builds a throwaway folder tree, puts one kind of unusable COM4 in it (or none),
// and takes the message either from the port doctor's table or from a failed open. The device
// placeholder in the command is swapped for the slave path of a pseudo-terminal pair, so no
// hardware is needed. The port map is built again once the shell has changed the entries. A
// further test does the same for a search that found no port, and expects COM1 to open.
constexpr int Port = 4;
constexpr int ReasonColumn = 6;

enum class Entry
{
    None,          // no COM4 anywhere
    Dangling,      // COM4 links to a path that is gone
    Folder,        // COM4 is a folder with a file in it
    PlainFile,     // COM4 is an ordinary file
    LinkToFolder,  // COM4 links to a folder
    SystemDangling // root's system-wide COM4 links to a path that is gone
};

enum class Source
{
    Doctor,     // the port doctor's reason column, which is also the cell's tooltip
    OpenFailure // the reason the window's open command and the tools give
};

// A program folder with an XDG configuration folder beside it. Installed: the program's folder
// is not this user's (mode 0555, or the package's own folder where root could write it anyway),
// so entries are the user's and root's system-wide ones.
struct Layout
{
    explicit Layout(bool installed)
    {
        programDir = root.filePath("program/");
        systemDir = root.filePath("etc/Vorquell/");
        QDir().mkpath(programDir);
        QDir().mkpath(systemDir);
        // These variables hold for the whole process, so each Layout points them at its own tree
        // before it asks ProgramFolders for anything.
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", root.filePath("etc").toUtf8());
        if (!installed) {
            folders = ProgramFolders::forProgramIn(programDir, root.filePath("packaged"));
        } else if (isRoot()) {
            // Mode bits do not hold root back. Passing the program's folder as the package's own
            // folder is what makes it count as installed here.
            folders = ProgramFolders::forProgramIn(programDir, programDir);
        } else {
            // The call below takes the same arguments as the uninstalled case, so the missing
            // write permission is the only difference between them and must be in place first.
            QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
            folders = ProgramFolders::forProgramIn(programDir, root.filePath("packaged"));
        }
    }
    // Gives the owner write permission back before root, which is destroyed after this body,
    // removes the tree. Without it, anything left in a read-only folder could not be deleted.
    ~Layout() { QFile::setPermissions(programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

    PortMap map() const
    {
        return PortMap(folders.program, {}, folders.user.config, folders.user.systemConfig);
    }

    // Where a COM4 of the case is put: this user's entry folder, or root's for a system-wide one.
    bool place(Entry entry)
    {
        const QString own = folders.entryFolder();
        // For None and SystemDangling the user's entry folder is left unmade, so the suggested
        // command also has to work without finding it there.
        if (entry != Entry::None && entry != Entry::SystemDangling && !QDir().mkpath(own))
            return false;
        switch (entry) {
        case Entry::None:
            return true;
        case Entry::Dangling:
            // The target comes first and the link's own path second. Nothing creates gone/, so the
            // link dangles from the start.
            return QFile::link(root.filePath("gone/ttyUSB0"), own + "COM4");
        case Entry::Folder:
            // The file inside makes the folder non-empty, and the test later looks for it to see
            // that the remedy did not delete it.
            return QDir().mkpath(own + "COM4") && writeFile(own + "COM4/left-over", "x");
        case Entry::PlainFile:
            return writeFile(own + "COM4", "not a device\n");
        case Entry::LinkToFolder:
            return QDir().mkpath(root.filePath("elsewhere")) &&
                   QFile::link(root.filePath("elsewhere"), own + "COM4");
        case Entry::SystemDangling:
            return QFile::link(root.filePath("gone/ttyUSB0"), systemDir + "COM4");
        }
        return false;
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A short write counts as a failure too, so a half-made case stops the test at place().
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir root;
    QString programDir;
    QString systemDir;
    ProgramFolders folders;
};

// Opens the port only to collect the failure it records. An unexpected success just warns; without
// a recorded failure the caller gets an empty one.
PortOpenFailure failToOpen(const PortMap& map)
{
    TApdComPort port;
    port.setPortMap(map);
    port.setComNumber(Port);
    if (port.openPort().ok())
        qWarning("COM%d opened although it should fail", Port);
    return port.lastOpenFailure().value_or(PortOpenFailure{});
}

QString reasonFrom(Source source, const Layout& layout)
{
    if (source == Source::OpenFailure)
        return portDiagnosisText(diagnoseOpenFailure(failToOpen(layout.map()), layout.folders));
    const PortMap map = layout.map();
    PortDoctorDialog doctor([map] { return surveyPorts(map, {}); }, layout.folders);
    // Rows count from 0 and ports from 1, so COM4 is in row 3. A missing cell gives an empty
    // reason, which the caller's search for the placeholder then reports.
    const QTableWidgetItem* item = doctor.table->item(Port - 1, ReasonColumn);
    return item ? item->text() : QString();
}

// The command at the end of a reason, from its first word to the end.
QString commandIn(const QString& reason)
{
    // The match starts at the leftmost of these words, so a chain of commands is taken whole. The
    // dot stops at a line break, so the command must stand on the last line. No match gives an
    // empty string.
    static const QRegularExpression command(QStringLiteral("(?:mkdir -p|rm -r|rm|mv|ln -sfn|ln -s) .*$"));
    return command.match(reason).captured();
}

} // namespace

// These stand outside the unnamed namespace because the macro specialises a Qt template at global
// scope. The test table needs them to carry the types in its columns.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(WindowLanguage)

class TestPortRemedy : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void suggestedCommandMakesThePortOpen_data();
    void suggestedCommandMakesThePortOpen();
    void searchWithoutPortsAdvisesTheUsersFolderWhenInstalled();
};

void TestPortRemedy::cleanup()
{
    // Qt Test calls this after each row. The English rows would otherwise leave their language to
    // later tests, and the search test below looks for the Chinese placeholder.
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestPortRemedy::suggestedCommandMakesThePortOpen_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<WindowLanguage>("language");
    QTest::addColumn<Source>("source");
    const struct
    {
        const char* name;
        Entry entry;
        bool installed;
    } cases[] = {
        {"no entry", Entry::None, false},
        {"dangling entry", Entry::Dangling, false},
        {"folder as COM4", Entry::Folder, false},
        {"plain file as COM4", Entry::PlainFile, false},
        {"link to a folder as COM4", Entry::LinkToFolder, false},
        {"installed, no entry", Entry::None, true},
        {"installed, root's entry dangling", Entry::SystemDangling, true},
        {"installed, folder as the user's COM4", Entry::Folder, true},
    };
    // Eight cases in two languages from two sources make 32 rows, each with a name of its own.
    for (const auto& c : cases) {
        for (const WindowLanguage language : {WindowLanguage::Chinese, WindowLanguage::English}) {
            for (const Source source : {Source::Doctor, Source::OpenFailure}) {
                const QString row = QStringLiteral("%1, %2, %3")
                                        .arg(QString::fromLatin1(c.name), languageName(language),
                                             source == Source::Doctor ? "doctor" : "open failure");
                QTest::newRow(qPrintable(row)) << c.entry << c.installed << language << source;
            }
        }
    }
}

void TestPortRemedy::suggestedCommandMakesThePortOpen()
{
    QFETCH(Entry, entry);
    QFETCH(bool, installed);
    QFETCH(WindowLanguage, language);
    QFETCH(Source, source);
    PtyPair device;
    QVERIFY(device.isValid());
    Layout layout(installed);
    QVERIFY(layout.root.isValid());
    // Guards the set-up: an installed layout must offer no program folder for entries, or the row
    // would test the wrong situation.
    QCOMPARE(layout.folders.program.isEmpty(), installed);
    QVERIFY(layout.place(entry));
    // Has to come before the reason is made, since the placeholder searched for below is the one
    // of this language.
    applyWindowLanguage(language);

    const QString reason = reasonFrom(source, layout);
    const QString placeholder =
        language == WindowLanguage::English ? "/dev/serial/by-id/<device>" : "/dev/serial/by-id/<设备名>";
    QString command = commandIn(reason);
    QVERIFY2(command.contains(placeholder), qPrintable(reason));
    command.replace(placeholder, device.slavePath());

    QProcess shell;
    // A command with relative paths is meant for the program's folder, so the shell starts there.
    shell.setWorkingDirectory(layout.programDir);
    shell.start("/bin/sh", {"-c", command});
    QVERIFY(shell.waitForFinished());
    QVERIFY2(shell.exitCode() == 0, qPrintable(command + '\n' + shell.readAllStandardError()));

    const PortMap map = layout.map();
    // The map must lead to the device itself. The slave path is made canonical first, so that a
    // link on the way to it does not upset the comparison.
    QCOMPARE(map.pathFor(Port), QFileInfo(device.slavePath()).canonicalFilePath());
    TApdComPort port;
    port.setPortMap(map);
    port.setComNumber(Port);
    QVERIFY2(port.openPort().ok(), qPrintable(command));
    port.closePort();
    // An installed program's folder must stay untouched: as root the command could write there
    // without any error, so the exit code alone would not show it.
    if (installed)
        QVERIFY2(QDir(layout.programDir).isEmpty(), qPrintable(command));
    // A folder in the port's place may hold the user's files: the remedy keeps them.
    if (entry == Entry::Folder) {
        // The old folder is expected beside the new entry under the name COM4.old, and the message
        // has to mention that name as well.
        const QString kept = layout.folders.entryFolder() + "COM4.old/left-over";
        QVERIFY2(QFile::exists(kept), qPrintable(command));
        QVERIFY2(reason.contains("COM4.old"), qPrintable(reason));
    }
}

void TestPortRemedy::searchWithoutPortsAdvisesTheUsersFolderWhenInstalled()
{
    PtyPair device;
    QVERIFY(device.isValid());
    Layout layout(true);
    ConnectResult search;
    const QString text = openFailureText(openFailureReason(0, layout.folders, search));
    QString command = commandIn(text);
    // The advice must begin by making the user's own configuration folder, which this layout has
    // not created.
    QVERIFY2(command.startsWith("mkdir -p " + layout.folders.user.config), qPrintable(text));
    command.replace("/dev/serial/by-id/<设备名>", device.slavePath());
    QProcess shell;
    // No working directory is set here, unlike in the test above, so the command cannot count on
    // being run from the program's folder.
    shell.start("/bin/sh", {"-c", command});
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    TApdComPort port;
    port.setPortMap(layout.map());
    // With no port chosen beforehand, the advice is expected to set up COM1.
    port.setComNumber(1);
    QVERIFY(port.openPort().ok());
}

QTEST_MAIN(TestPortRemedy)
#include "tst_portremedy.moc"
