// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/issuedrecorddialog.h"
#include "app/windowlanguage.h"
#include "system/testing/filenodes.h"
#include "system/testing/fileopens.h"
#include "tests/app/formfixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>

using namespace Vorquell;

namespace {

// What a file chooser did while the operator typed folders into its file name field.
struct ChooserVisit
{
    bool shown = false;
    QStringList opened;     // files of the test's folder the chooser opened
    QStringList unanswered; // folders the chooser did not list, or after which it stopped answering
};

bool typeFolder(QFileDialog* dialog, const QString& folder)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!name || !model)
        return false;
    bool loaded = false;
    const QMetaObject::Connection watch =
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                         [&](const QString& path) { loaded |= path == folder; });
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, folder + '/');
    const bool listed = QTest::qWaitFor([&] { return loaded; }, 5000);
    QObject::disconnect(watch);
    // Still answering: a timer of the window's thread fires at once.
    bool ticked = false;
    QTimer::singleShot(10, dialog, [&] { ticked = true; });
    return listed && QTest::qWaitFor([&] { return ticked; }, 1000);
}

// Arms a visit of the next file chooser: the test's folder first, then /proc and /dev, where
// some files never answer a read; Esc then closes it.
void visitNextChooser(ChooserVisit& visit, const QString& folder, FileOpenWatch& watch)
{
    QTimer::singleShot(0, [&visit, folder, &watch] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        visit.shown = true;
        if (!typeFolder(dialog, folder))
            visit.unanswered.append(folder);
        visit.opened = watch.takeOpened();
        // A chooser that reads contents would block for good in /proc as root: not tried then.
        if (visit.opened.isEmpty()) {
            for (const QString& system : {QStringLiteral("/proc"), QStringLiteral("/dev")}) {
                if (!typeFolder(dialog, system))
                    visit.unanswered.append(system);
            }
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

// Runs the menu a key opened (a context menu runs its own loop): the actions it offers, then Esc.
void inspectNextMenu(QList<QAction*>& offered, bool& shown)
{
    QTimer::singleShot(0, [&offered, &shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        offered = menu->actions();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
}

void activate(QWidget* window)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

// The window by keyboard: every chooser, menu and entry reachable, and none that hangs.
class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fileChoosersOpenNoFileToShowAFolder_data();
    void fileChoosersOpenNoFileToShowAFolder();
    void menuKeysOpenTheFreeAreasMenuFromAnyControl_data();
    void menuKeysOpenTheFreeAreasMenuFromAnyControl();
    void editBoxKeepsItsOwnMenu();
    void ctrlLOpensTheLanguageMenu();
};

void TestWindowKeys::cleanup()
{
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestWindowKeys::fileChoosersOpenNoFileToShowAFolder_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("载入配置 (Ctrl+O)") << int(Qt::Key_O);
    QTest::newRow("保存配置 (Ctrl+S)") << int(Qt::Key_S);
    QTest::newRow("发卡记录 (Ctrl+I, 选择文件)") << int(Qt::Key_I);
}

void TestWindowKeys::fileChoosersOpenNoFileToShowAFolder()
{
    QFETCH(int, key);
    QTemporaryDir programDir;
    QTemporaryDir folder;
    {
        QFile notes(folder.filePath("notes"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("card 1\n") > 0);
    }
    // Opened for reading with no writer, it never answers.
    QVERIFY(makeFifo(folder.filePath("pipe")));
    FileOpenWatch watch(folder.path());
    QVERIFY(watch.isWatching());

    // The window's own choosers, not a test's stand-ins.
    FormEnvironment environment;
    environment.programDir = programDir.path() + '/';
    environment.messageBoxes = std::make_shared<RecordingBoxes>();
    TForm_Com form(environment);
    form.show();
    activate(&form);

    ChooserVisit visit;
    visitNextChooser(visit, folder.path(), watch);
    QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier);
    if (key == Qt::Key_I) {
        auto* record = qobject_cast<IssuedRecordDialog*>(openDialog(&form, "issuedRecordDialog"));
        QVERIFY(record);
        QTest::keyClick(record->chooseButton, Qt::Key_Space);
        QTest::keyClick(record, Qt::Key_Escape);
    }
    QVERIFY(visit.shown);
    QVERIFY2(visit.opened.isEmpty(), qPrintable(visit.opened.join(' ')));
    QVERIFY2(visit.unanswered.isEmpty(), qPrintable(visit.unanswered.join(' ')));
}

void TestWindowKeys::menuKeysOpenTheFreeAreasMenuFromAnyControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The port list, where the focus starts, swallows a menu request of its own.
    QTest::newRow("port list, Shift+F10") << "ComboBox_ComNum" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("port list, Menu") << "ComboBox_ComNum" << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("button, Shift+F10") << "Button1" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("button, Menu") << "Button1" << int(Qt::Key_Menu) << int(Qt::NoModifier);
}

void TestWindowKeys::menuKeysOpenTheFreeAreasMenuFromAnyControl()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FormFixture f;
    activate(f.form.get());
    auto* focused = f.form->findChild<QWidget*>(control);
    QVERIFY(focused);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);

    QList<QAction*> offered;
    bool shown = false;
    inspectNextMenu(offered, shown);
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    QVERIFY(shown);
    QCOMPARE(offered, f.form->actions());
}

void TestWindowKeys::editBoxKeepsItsOwnMenu()
{
    FormFixture f;
    activate(f.form.get());
    control<QLineEdit>(f.form, "Edit_KeyCheck")->setFocus();
    QList<QAction*> offered;
    bool shown = false;
    inspectNextMenu(offered, shown);
    QTest::keyClick(control<QLineEdit>(f.form, "Edit_KeyCheck"), Qt::Key_F10, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QVERIFY(shown);
    QVERIFY(!offered.isEmpty());
    QVERIFY(!offered.contains(control<QAction>(f.form, "saveProfileAction")));
}

void TestWindowKeys::ctrlLOpensTheLanguageMenu()
{
    FormFixture f;
    activate(f.form.get());
    auto* languageMenu = f.form->findChild<QMenu*>(QStringLiteral("languageMenu"));
    QVERIFY(languageMenu);
    QAction* entry = languageMenu->menuAction();
    QCOMPARE(entry->shortcut(), QKeySequence("Ctrl+L"));
    // No other command of the window answers the key.
    for (const QAction* action : f.form->findChildren<QAction*>()) {
        if (action != entry)
            QVERIFY2(action->shortcut() != entry->shortcut(), qPrintable(action->objectName()));
    }
    // The texts stay as they are; the key shows beside the entry in the menu.
    QCOMPARE(entry->text(), QString::fromUtf8("界面语言 / &Language"));

    control<QComboBox>(f.form, "ComboBox_ComNum")->setFocus();
    QTest::keyClick(control<QComboBox>(f.form, "ComboBox_ComNum"), Qt::Key_L, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), languageMenu);
    QTest::keyClick(languageMenu, Qt::Key_E);
    QTRY_COMPARE(windowLanguage(), WindowLanguage::English);
    QVERIFY(control<QAction>(f.form, "englishAction")->isChecked());
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
