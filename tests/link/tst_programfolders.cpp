// SPDX-License-Identifier: GPL-3.0-or-later
// Where a copy of the program keeps its marker, entries and logs: beside itself when its user
// can write its folder, in the user's folders when it is installed. Run on Linux and, as a
// Windows program, under Wine.
#include "link/userfolders.h"
#include "system/userfolderrules.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace Vorquell;

class TestProgramFolders : public QObject
{
    Q_OBJECT

private slots:
    void aCopyInItsOwnFolderKeepsEverythingBesideIt();
    void anInstalledCopyUsesTheUsersFolders();
    void theUsersFoldersFollowTheSystemsVariables();
};

void TestProgramFolders::aCopyInItsOwnFolderKeepsEverythingBesideIt()
{
    QTemporaryDir copy;
    const ProgramFolders folders = ProgramFolders::forProgramIn(copy.path(), copy.filePath("elsewhere"));
    QCOMPARE(folders.program, QDir::cleanPath(copy.path()) + QLatin1Char('/'));
    QCOMPARE(folders.entryFolder(), folders.program);
}

void TestProgramFolders::anInstalledCopyUsesTheUsersFolders()
{
    // The package's own folder, and on Windows a folder below Program Files that its user may
    // write (as the user who installs there may).
    QTemporaryDir packaged;
    QStringList installed{packaged.path()};
    std::vector<std::unique_ptr<QTemporaryDir>> belowRoots;
    for (const QString& root : installedProgramRoots()) {
        belowRoots.push_back(std::make_unique<QTemporaryDir>(root + QStringLiteral("/VorquellTest-XXXXXX")));
        QVERIFY2(belowRoots.back()->isValid(), qPrintable(root));
        installed.append(belowRoots.back()->path());
    }
    for (const QString& folder : installed) {
        const ProgramFolders folders = ProgramFolders::forProgramIn(folder, packaged.path());
        QVERIFY2(folders.program.isEmpty(), qPrintable(folder));
        QCOMPARE(folders.entryFolder(), folders.user.config);
    }
}

void TestProgramFolders::theUsersFoldersFollowTheSystemsVariables()
{
    QTemporaryDir scratch;
    const UserFolderRules rules = userFolderRules();
    qputenv(rules.config.variable, QFile::encodeName(scratch.filePath("config")));
    qputenv(rules.state.variable, QFile::encodeName(scratch.filePath("state")));
    const UserFolders folders = UserFolders::current();
    QVERIFY(folders.faults.isEmpty());
    QVERIFY(folders.config.startsWith(QDir::cleanPath(scratch.filePath("config")) + QLatin1Char('/')));
    QVERIFY(folders.state.startsWith(QDir::cleanPath(scratch.filePath("state")) + QLatin1Char('/')));
    QVERIFY(folders.config.endsWith(QLatin1String("/Vorquell/")));
    // Unset, they stand below the home folder instead.
    qunsetenv(rules.config.variable);
    qputenv(rules.home, QFile::encodeName(scratch.filePath("home")));
    QVERIFY(UserFolders::current().config.startsWith(QDir::cleanPath(scratch.filePath("home")) +
                                                     QLatin1Char('/')));
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
