// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/issuedrecorddialog.h"
#include "app/portdoctor.h"
#include "app/windowlanguage.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"
#include "tests/support/ptypair.h"
#include "tests/support/testfiles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>

using namespace Vorquell;

namespace {

// Drives a real form whose COM entries are laid out in a temporary folder, and compares what the
// port list's tooltips and the port diagnosis dialog show for them. SurveyedWindow prepares one
// usable port and several unusable ones, openPortList and openDoctor set off the survey, and
// toolTipOf and cell read back its result. Where a reason is checked, the expected text comes from
// the window itself, by trying to open the same port. The dialogs are also driven by keyboard, and
// their texts collected in both window languages.
bool hasChinese(const QString& text)
{
    for (const QChar c : text) {
        // The range takes in CJK punctuation from U+3000 as well as the ideographs up to U+9FFF.
        // Full-width forms such as U+FF08 lie above it, so a text counts through its ideographs,
        // not through its brackets.
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

QString toolTipOf(const FormFixture& f, int n)
{
    return control<QComboBox>(f.form, "ComboBox_ComNum")->itemData(n, Qt::ToolTipRole).toString();
}

void openPortList(FormFixture& f)
{
    control<QComboBox>(f.form, "ComboBox_ComNum")->showPopup();
    control<QComboBox>(f.form, "ComboBox_ComNum")->hidePopup();
}

PortDoctorDialog* openDoctor(FormFixture& f)
{
    control<QAction>(f.form, "portDoctorAction")->trigger();
    return qobject_cast<PortDoctorDialog*>(openDialog(f.form, "portDoctorDialog"));
}

// Row n - 1 holds COMn. A cell without an item reads as empty text, so a wrong row or column fails
// a comparison instead of dereferencing null.
QString cell(const PortDoctorDialog* doctor, int row, int column)
{
    const QTableWidgetItem* item = doctor->table->item(row, column);
    return item ? item->text() : QString();
}

// COM1 a free pseudo-terminal, COM2 nothing at all, COM3 an entry leading nowhere, COM5 a
// device that is no serial line, COM6 a folder.
struct SurveyedWindow
{
    SurveyedWindow()
    {
        // The entries may be made after the form exists, because ports are looked at only when the
        // list or the dialog opens.
        f.attach(1, device.slavePath());
        f.attach(3, f.dir.filePath("unplugged"));
        f.attach(5, "/dev/null");
        // Entries are found by their name COMn in the fixture's folder, so a directory with that
        // name stands in for a port entry.
        QDir(f.dir.path()).mkdir("COM6");
    }

    // The reason the window itself gives when told to open port n.
    QString openFailureReason(int n)
    {
        f.choosePort(n);
        f.clickOpen();
        FormFixture::settle();
        return control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
    }

    // Declared before the form, so it is destroyed after it: the pseudo-terminal outlives a window
    // that may still hold its port open.
    PtyPair device;
    FormFixture f;
};

} // namespace

// The port list's tooltips and "端口诊断…": the same survey as --list-ports, seen in the window.
class TestWindowDoctor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void portListToolTipsNameTheDeviceWhenTheListOpens();
    void doctorGivesTheOpenFailuresOwnReason_data();
    void doctorGivesTheOpenFailuresOwnReason();
    void doctorTableIsCopiedAsTheListingText();
    void lockOfAnEndedProgramIsNoHolderAndThePortOpens();
    void dialogsOpenAndCloseByKeyboard();
    void tabLeavesTheDoctorsTable();
    void dialogsFollowTheWindowsLanguage();
    void chineseDoctorNamesWhatIsNoSerialPortInChinese();
    void consoleTerminalsAreNoSerialPort_data();
    void consoleTerminalsAreNoSerialPort();
    void kernelConsolesSerialPortIsNotForTheWriter();
    void doctorFitsOnTheScreen();
};

// Qt Test calls this after each test and each data row, failed ones included, so the English set
// by one test does not reach the next.
void TestWindowDoctor::cleanup()
{
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestWindowDoctor::portListToolTipsNameTheDeviceWhenTheListOpens()
{
    SurveyedWindow w;
    // Nothing is surveyed at start.
    for (int n = 0; n <= 12; ++n)
        QVERIFY(toolTipOf(w.f, n).isEmpty());

    openPortList(w.f);
    QVERIFY2(toolTipOf(w.f, 1).contains(w.device.slavePath()), qPrintable(toolTipOf(w.f, 1)));
    QCOMPARE(toolTipOf(w.f, 2), QString::fromUtf8("无设备"));
    // A dangling entry names its missing target, which tells it apart from COM2, where there is no
    // entry at all.
    QCOMPARE(toolTipOf(w.f, 3), QString::fromUtf8("无设备：%1 不存在").arg(w.f.dir.filePath("unplugged")));
    QVERIFY(toolTipOf(w.f, 0).isEmpty()); // " AUTO " is no device

    // A port plugged in meanwhile shows the next time the list opens.
    PtyPair later;
    w.f.attach(2, later.slavePath());
    openPortList(w.f);
    QVERIFY2(toolTipOf(w.f, 2).contains(later.slavePath()), qPrintable(toolTipOf(w.f, 2)));
}

// Each row picks one of SurveyedWindow's unusable ports; COM1 is checked beside it in every row.
void TestWindowDoctor::doctorGivesTheOpenFailuresOwnReason_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("nothing has the number") << 2;
    QTest::newRow("entry leads nowhere") << 3;
    QTest::newRow("not a serial line") << 5;
    QTest::newRow("a folder") << 6;
}

void TestWindowDoctor::doctorGivesTheOpenFailuresOwnReason()
{
    QFETCH(int, port);
    SurveyedWindow w;
    PortDoctorDialog* doctor = openDoctor(w.f);
    QVERIFY(doctor);
    QVERIFY(doctor->isVisible());
    // Rows count from 0 and ports from 1, so COM5 is looked up in row 4.
    const int row = port - 1;
    QCOMPARE(cell(doctor, row, 0), QString("COM%1").arg(port));
    const QString reason = cell(doctor, row, 6);

    // The dialog's text was read before the window tries the port. Comparing the two results, with
    // no literal, makes the test fail as soon as the two ways of finding a reason drift apart.
    QCOMPARE(reason, w.openFailureReason(port));
    // The usable port has none, and shows its device.
    QCOMPARE(cell(doctor, 0, 6), QString("-"));
    QVERIFY2(cell(doctor, 0, 1).contains(w.device.slavePath()), qPrintable(cell(doctor, 0, 1)));
    QCOMPARE(cell(doctor, 0, 4), QString::fromUtf8("是"));
}

// The doctor names the lock file of an ended program as no holder, and the port opens over it.
void TestWindowDoctor::lockOfAnEndedProgramIsNoHolderAndThePortOpens()
{
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    const QString lock = serialPortLockFile(writer.slavePath());
    QVERIFY(!lock.isEmpty());
    const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock); });
    writeFile(lock, "999999999\nvorquell-write-card\n");

    PortDoctorDialog* doctor = openDoctor(f);
    QVERIFY(doctor);
    // Where other users' processes are hidden, whether anyone holds it is not known.
    const QString holder = cell(doctor, 0, 5);
    QVERIFY2(holder.endsWith(
                 QString::fromUtf8("残留锁文件 %1（vorquell-write-card(999999999) 已结束）").arg(lock)),
             qPrintable(holder));
    QCOMPARE(cell(doctor, 0, 6), QString("-"));
    doctor->close();

    f.choosePort(1);
    f.clickOpen();
    QVERIFY(f.form->property("PortReady").toBool());
    QVERIFY(!readFile(lock).contains("999999999"));
}

void TestWindowDoctor::doctorTableIsCopiedAsTheListingText()
{
    SurveyedWindow w;
    PortDoctorDialog* doctor = openDoctor(w.f);
    QVERIFY(doctor);
    // Without this, text left on the clipboard from earlier could pass for the copy.
    QApplication::clipboard()->clear();
    QTest::mouseClick(doctor->copyButton, Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split('\n');
    QVERIFY2(QRegularExpression("^PORT +FROM +DEVICE +BY-ID").match(lines.first()).hasMatch(),
             qPrintable(copied));
    // The space after COM1 matters: without it a line for COM10 would match as well.
    QVERIFY2(lines.value(1).startsWith("COM1 ") && lines.value(1).contains(w.device.slavePath()),
             qPrintable(copied));
    // Each unusable port's reason on a line of its own, as the table shows it.
    QVERIFY2(lines.contains("COM3: " + cell(doctor, 2, 6)), qPrintable(copied));
    // Reason lines are written only for unusable ports, so the usable COM1 has a table line but no
    // line with a colon.
    QVERIFY(!copied.contains("COM1: "));

    // A refresh sees what changed since the dialog opened.
    QFile::remove(w.f.dir.filePath("COM3"));
    // COM3 now leads to the same pseudo-terminal as COM1, so after the refresh its reason must
    // turn into "-".
    w.f.attach(3, w.device.slavePath());
    QTest::mouseClick(doctor->refreshButton, Qt::LeftButton);
    QCOMPARE(cell(doctor, 2, 6), QString("-"));
    QVERIFY(cell(doctor, 2, 1).contains(w.device.slavePath()));
}

void TestWindowDoctor::dialogsOpenAndCloseByKeyboard()
{
    FormFixture f;
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(f.form.get(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(openDialog(f.form, "portDoctorDialog") && openDialog(f.form, "portDoctorDialog")->isVisible());
    QTest::keyClick(openDialog(f.form, "portDoctorDialog"), Qt::Key_Escape);
    QTRY_VERIFY(!openDialog(f.form, "portDoctorDialog")); // closed and gone

    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(f.form.get(), Qt::Key_I, Qt::ControlModifier);
    QVERIFY(openDialog(f.form, "issuedRecordDialog") &&
            openDialog(f.form, "issuedRecordDialog")->isVisible());
    auto* dialog = qobject_cast<IssuedRecordDialog*>(openDialog(f.form, "issuedRecordDialog"));
    // Its boxes are named by their labels.
    QCOMPARE(dialog->pathBox->accessibleName(), QString::fromUtf8("记录文件："));
    QCOMPARE(dialog->rowsText->accessibleName(), QString::fromUtf8("已记录行数："));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!openDialog(f.form, "issuedRecordDialog"));
}

void TestWindowDoctor::tabLeavesTheDoctorsTable()
{
    SurveyedWindow w;
    w.f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.f.form.get()));
    QTest::keyClick(w.f.form.get(), Qt::Key_D, Qt::ControlModifier);
    auto* doctor = qobject_cast<PortDoctorDialog*>(openDialog(w.f.form, "portDoctorDialog"));
    QVERIFY(doctor);
    QVERIFY(QTest::qWaitForWindowActive(doctor));
    doctor->table->setFocus();
    doctor->table->setCurrentCell(0, 0);
    QTRY_COMPARE(QApplication::focusWidget(), doctor->table);

    // The arrow keys move inside the table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), doctor->table);
    QCOMPARE(doctor->table->currentRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(doctor->table->currentColumn(), 1);

    // Tab goes on to the buttons, Shift+Tab comes back, Ctrl+Tab does not cycle the cells.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), doctor->refreshButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), doctor->copyButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), doctor->closeButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), doctor->table);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), doctor->closeButton);
    doctor->table->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(doctor->table->currentRow(), 1);
    QCOMPARE(doctor->table->currentColumn(), 1);
    QTest::keyClick(doctor->closeButton, Qt::Key_Space);
    QTRY_VERIFY(!openDialog(w.f.form, "portDoctorDialog"));
}

void TestWindowDoctor::dialogsFollowTheWindowsLanguage()
{
    applyWindowLanguage(WindowLanguage::English);
    SurveyedWindow w;
    openPortList(w.f);
    QCOMPARE(toolTipOf(w.f, 2), QString("no device"));
    QCOMPARE(control<QAction>(w.f.form, "portDoctorAction")->text(), QString("Port diagnosis…"));
    PortDoctorDialog* doctor = openDoctor(w.f);
    control<QAction>(w.f.form, "issuedRecordAction")->trigger();
    QStringList shown;
    for (QDialog* dialog : {static_cast<QDialog*>(doctor), openDialog(w.f.form, "issuedRecordDialog")}) {
        shown << dialog->windowTitle();
        for (QWidget* child : dialog->findChildren<QWidget*>()) {
            if (auto* button = qobject_cast<QAbstractButton*>(child))
                shown << button->text();
            if (auto* label = qobject_cast<QLabel*>(child))
                shown << label->text();
            shown << child->accessibleName();
        }
    }
    for (int row = 0; row < doctor->table->rowCount(); ++row) {
        for (int column = 0; column < doctor->table->columnCount(); ++column)
            shown << cell(doctor, row, column) << doctor->table->horizontalHeaderItem(column)->text();
    }
    for (const QString& text : shown)
        QVERIFY2(!hasChinese(text), qPrintable(text));
    QVERIFY(shown.contains("&Copy as text"));
}

void TestWindowDoctor::chineseDoctorNamesWhatIsNoSerialPortInChinese()
{
    SurveyedWindow w;
    PortDoctorDialog* doctor = openDoctor(w.f);
    QStringList refused;
    // The COMn rows: the machine's own kernel console, if it has a serial one, follows them.
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < doctor->table->columnCount(); ++column) {
            if (cell(doctor, row, column).startsWith(QString::fromUtf8("否（")))
                refused << cell(doctor, row, column);
        }
    }
    refused.sort();
    // COM5 is /dev/null, COM6 a folder.
    QCOMPARE(refused, QStringList({QString::fromUtf8("否（字符设备，不是串口）"),
                                   QString::fromUtf8("否（目录，不是串口）")}));
}

void TestWindowDoctor::consoleTerminalsAreNoSerialPort_data()
{
    QTest::addColumn<QString>("device");
    // /dev/console itself is a pseudo-terminal in many containers, so it is not a row here.
    QTest::newRow("controlling terminal") << "/dev/tty";
    QTest::newRow("virtual terminal") << "/dev/tty0";
}

void TestWindowDoctor::consoleTerminalsAreNoSerialPort()
{
    QFETCH(QString, device);
    if (!QFileInfo::exists(device))
        QSKIP("this system has no such terminal");
    SurveyedWindow w;
    w.f.attach(7, device);
    PortDoctorDialog* doctor = openDoctor(w.f);
    QVERIFY(doctor);
    const int row = 6;
    QCOMPARE(cell(doctor, row, 0), QString("COM7"));
    QCOMPARE(cell(doctor, row, 4), QString::fromUtf8("否（控制台终端，不是串口）"));
    QVERIFY2(cell(doctor, row, 6).contains(QString::fromUtf8("控制台终端")),
             qPrintable(cell(doctor, row, 6)));
    // The pseudo-terminal beside it, which is what a USB adapter looks like here, stays usable.
    QCOMPARE(cell(doctor, 0, 4), QString::fromUtf8("是"));
}

void TestWindowDoctor::kernelConsolesSerialPortIsNotForTheWriter()
{
    // A serial line the kernel writes its messages to, as the survey lists it (a pty stands in).
    PtyPair line;
    PortListingEntry console;
    console.device = line.slavePath();
    console.exclusion = PortExclusion::KernelConsole;
    console.node = inspectDeviceNode(line.slavePath());
    QVERIFY(console.node.terminal && console.node.accessible);
    PortDoctorDialog doctor([console] { return QList<PortListingEntry>{console}; }, ProgramFolders{});
    QCOMPARE(cell(&doctor, 0, 0), QString::fromUtf8("不编号（内核控制台）"));
    QCOMPARE(cell(&doctor, 0, 4), QString::fromUtf8("否（内核控制台在用）"));
    QVERIFY2(cell(&doctor, 0, 6).contains(line.slavePath()), qPrintable(cell(&doctor, 0, 6)));
    QVERIFY2(doctor.tableText().contains("no (kernel console)"), qPrintable(doctor.tableText()));
}

// Run at QT_SCALE_FACTOR=2 too, where its designed width is twice the offscreen screen's.
void TestWindowDoctor::doctorFitsOnTheScreen()
{
    SurveyedWindow w;
    PortDoctorDialog* doctor = openDoctor(w.f);
    QVERIFY(doctor);
    QVERIFY(QTest::qWaitForWindowExposed(doctor));
    const QRect available = doctor->screen()->availableGeometry();
    QVERIFY2(available.contains(doctor->frameGeometry()),
             qPrintable(QString("%1x%2 at %3,%4 on %5x%6")
                            .arg(doctor->frameGeometry().width())
                            .arg(doctor->frameGeometry().height())
                            .arg(doctor->x())
                            .arg(doctor->y())
                            .arg(available.width())
                            .arg(available.height())));
}

QTEST_MAIN(TestWindowDoctor)
#include "tst_windowdoctor.moc"
