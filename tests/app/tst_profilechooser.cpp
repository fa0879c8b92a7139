// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/profiledialogs.h"
#include "mastercard/usersettings.h"
#include "tests/app/formfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

using namespace Vorquell;

namespace {

// The documents folder this test's own XDG settings name, made for it.
class Documents
{
public:
    Documents()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QFile dirs(QDir(config).filePath("user-dirs.dirs"));
        if (!config.isEmpty() && dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + folder.path().toUtf8() + "\"\n");
    }
    ~Documents() { QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("user-dirs.dirs")); }

    QTemporaryDir folder;
};

struct SeenChooser
{
    bool shown = false;
    QString folder;
    bool saveEnabled = false;
    QString note; // empty while hidden
};

// Looks at the next file chooser once it is up: its folder, and after `typed` is typed into its
// name field, its Save button and the note under it; then accepts it (typed) or cancels it.
void visitNextChooser(SeenChooser& seen, const QString& typed = {}, bool accept = false)
{
    QTimer::singleShot(0, [&seen, typed, accept] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, [&seen, typed, accept] { visitNextChooser(seen, typed, accept); });
            return;
        }
        seen.shown = true;
        seen.folder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Typed, except a path to accept: the completer's popup would take the click.
        if (!typed.isEmpty() && name && accept) {
            name->setText(typed);
        } else if (!typed.isEmpty() && name) {
            name->selectAll();
            // Chinese comes from an input method, committed at once.
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            if (typed.front().unicode() > 0x7F)
                QApplication::sendEvent(name, &commit);
            else
                QTest::keyClicks(name, typed);
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QAbstractButton* save = buttons ? buttons->buttons().first() : nullptr;
        seen.saveEnabled = save && save->isEnabled();
        if (auto* note = dialog->findChild<QLabel*>(QStringLiteral("nameLengthNote"));
            note && note->isVisibleTo(dialog))
            seen.note = note->text();
        if (accept && save)
            save->click();
        else
            dialog->reject();
    });
}

} // namespace

// The profile commands' own file choosers: where they start, and what they say of a bad name.
class TestProfileChooser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstChooserStartsInTheDocumentsNotWhereAnotherWasLeft();
    void laterChoosersStartInTheLastProfilesFolder();
    void nameTooLongForTheFileSystemIsSaid_data();
    void nameTooLongForTheFileSystemIsSaid();
};

void TestProfileChooser::init()
{
    (void)writeUserSetting(ProfileFolderSetting, QString());
}

void TestProfileChooser::firstChooserStartsInTheDocumentsNotWhereAnotherWasLeft()
{
    Documents documents;
    QTemporaryDir elsewhere;
    {
        // Another chooser of the run, such as the record's, left in a folder of its own.
        QFileDialog other(nullptr, QString(), elsewhere.path());
        other.setOption(QFileDialog::DontUseNativeDialog);
        other.setDirectory(elsewhere.path());
    }
    for (const bool saving : {true, false}) {
        SeenChooser seen;
        visitNextChooser(seen);
        if (saving)
            chooseProfileToSave(nullptr);
        else
            chooseProfileToLoad(nullptr);
        QVERIFY(seen.shown);
        QCOMPARE(seen.folder, QFileInfo(documents.folder.path()).absoluteFilePath());
    }
}

void TestProfileChooser::laterChoosersStartInTheLastProfilesFolder()
{
    Documents documents;
    QTemporaryDir site;
    SeenChooser saved;
    visitNextChooser(saved, site.filePath("north-gate"), true);
    const ProfileSaveChoice choice = chooseProfileToSave(nullptr);
    QCOMPARE(choice.path, site.filePath("north-gate.ini"));
    // The next start's chooser, load or save, begins there.
    for (const bool saving : {false, true}) {
        SeenChooser next;
        visitNextChooser(next);
        if (saving)
            chooseProfileToSave(nullptr);
        else
            chooseProfileToLoad(nullptr);
        QCOMPARE(next.folder, QFileInfo(site.path()).absoluteFilePath());
    }
}

void TestProfileChooser::nameTooLongForTheFileSystemIsSaid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<QString>("note");
    QTest::newRow("short") << "north-gate" << true << "";
    // Qt greys out Save for it.
    QTest::newRow("300 letters") << QString(300, 'a') << false
                                 << "文件名太长：这里的文件系统最多允许 255 字节，这个名字有 304 字节";
    // 100 characters, which Qt lets through, but 304 bytes.
    QTest::newRow("100 Chinese characters")
        << QString(100, QChar(0x95E8)) << true
        << "文件名太长：这里的文件系统最多允许 255 字节，这个名字有 304 字节";
}

void TestProfileChooser::nameTooLongForTheFileSystemIsSaid()
{
    QFETCH(QString, name);
    QFETCH(bool, saveEnabled);
    QFETCH(QString, note);
    Documents documents;
    const std::optional<FileNameLimit> limit = fileNameLimit(documents.folder.path());
    if (!limit || limit->longest != 255 || !limit->inBytes)
        QSKIP("the test folder's file system does not take names of 255 bytes");
    SeenChooser seen;
    visitNextChooser(seen, name);
    chooseProfileToSave(nullptr);
    QVERIFY(seen.shown);
    QCOMPARE(seen.saveEnabled, saveEnabled);
    QVERIFY2(note.isEmpty() ? seen.note.isEmpty() : seen.note.startsWith(note), qPrintable(seen.note));
}

QTEST_MAIN(TestProfileChooser)
#include "tst_profilechooser.moc"
