// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowlanguage.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSerialPort>
#include <QToolTip>
#include <memory>

using namespace Vorquell;

Q_DECLARE_METATYPE(Vorquell::WindowLanguage)

namespace {

struct SeenBox
{
    QString caption;
    QString text;
    QString informativeText;
    QStringList buttons;
};

// Reads each real box as it comes up and answers it with Enter, as an operator does.
class BoxReader : public QObject
{
public:
    BoxReader()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            SeenBox seen{box->windowTitle(), box->text(), box->informativeText(), {}};
            for (QAbstractButton* button : box->buttons())
                seen.buttons << button->text();
            boxes.append(seen);
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }

    QList<SeenBox> boxes;

private:
    QTimer m_timer;
};

// The window as the program makes it, with its real boxes, in a program folder of its own.
struct RealWindow
{
    RealWindow()
    {
        FormEnvironment env;
        env.programDir = dir.path() + '/';
        env.portMap = [programDir = env.programDir] {
            return PortMap(programDir, {});
        };
        env.waitLimits = FormFixture::QuickLimits;
        form = std::make_unique<TForm_Com>(env);
        form->show();
        form->activateWindow();
    }

    void open(int port)
    {
        control<QComboBox>(form, "ComboBox_ComNum")->setCurrentIndex(port);
        FormFixture::settle();
        QTest::mouseClick(control<QPushButton>(form, "Button1"), Qt::LeftButton);
    }

    // Tab from the port list until the focus is in the status bar; null when it never gets there.
    QWidget* tabIntoTheStatusBar()
    {
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        control<QComboBox>(form, "ComboBox_ComNum")->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (focus && control<TStatusBar>(form, "StatusBar1")->isAncestorOf(focus))
                return focus;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<TForm_Com> form;
};

bool hasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

// The reason for "串口打开失败" reaches the operator: status panel 1's tooltip and one line
// on standard error, with the panel text and the message box exactly as before.
class TestOpenReason : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedOpeningTellsWhyInTheTooltipAndOnStandardError_data();
    void failedOpeningTellsWhyInTheTooltipAndOnStandardError();
    void realBoxGivesTheReasonInTheWindowsLanguage_data();
    void realBoxGivesTheReasonInTheWindowsLanguage();
    void reasonIsReachedByTabAndReadByAScreenReader();
    void connectingClearsTheReason();
    void searchNamesEveryUnusableEntry();

private:
    static void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
    // Static because Qt takes the message handler as a plain function, which has no test object to
    // store into.
    static QStringList s_messages;
};

QStringList TestOpenReason::s_messages;

void TestOpenReason::captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings alone are kept, each with its category in front, which is why the tests compare the
    // end of a message and not the whole of it.
    if (type == QtWarningMsg)
        s_messages.append(QString::fromLatin1(context.category) + ": " + message);
}

void TestOpenReason::init()
{
    // The list outlives a single data row, so without clearing, the counts of one row would
    // include the reports of the rows before it.
    s_messages.clear();
    qInstallMessageHandler(captureMessage);
}

void TestOpenReason::cleanup()
{
    qInstallMessageHandler(nullptr);
    applyWindowLanguage(WindowLanguage::Chinese);
}

void TestOpenReason::realBoxGivesTheReasonInTheWindowsLanguage_data()
{
    QTest::addColumn<WindowLanguage>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ok");
    QTest::newRow("Chinese") << WindowLanguage::Chinese << QString("串口通信错误 ") << QString("确定");
    QTest::newRow("English") << WindowLanguage::English << QString("Serial communication error")
                             << QString("OK");
}

// Nothing behind COM2: the description's box, and below its text why and what to do.
void TestOpenReason::realBoxGivesTheReasonInTheWindowsLanguage()
{
    QFETCH(WindowLanguage, language);
    QFETCH(QString, text);
    QFETCH(QString, ok);
    applyWindowLanguage(language);
    RealWindow w;
    BoxReader reader;
    w.open(2);
    QCOMPARE(reader.boxes.size(), 1);
    const SeenBox box = reader.boxes.first();
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList{ok});
    QCOMPARE(box.informativeText, control<TStatusBar>(w.form, "StatusBar1")->panelToolTip(1));
    QVERIFY2(box.informativeText.contains("COM2"), qPrintable(box.informativeText));
    QCOMPARE(hasChinese(box.informativeText), language == WindowLanguage::Chinese);
}

// The reason is no mouse's alone: Tab reaches panel 1, which a screen reader reads with its
// reason and which shows the reason while it has the focus. A window with no reason keeps
// Tab out of the status bar.
void TestOpenReason::reasonIsReachedByTabAndReadByAScreenReader()
{
    RealWindow w;
    QCOMPARE(w.tabIntoTheStatusBar(), nullptr);

    BoxReader reader;
    w.open(2);
    QCOMPARE(reader.boxes.size(), 1);
    const QString reason = control<TStatusBar>(w.form, "StatusBar1")->panelToolTip(1);
    QWidget* panel = w.tabIntoTheStatusBar();
    QVERIFY(panel);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panel);
    QCOMPARE(iface->text(QAccessible::Name), QString("串口打开失败"));
    QCOMPARE(iface->text(QAccessible::Description), reason);
    QTRY_COMPARE(QToolTip::text(), reason);

    // Connected, the reason is gone and so is the stop.
    FakeWriter writer;
    control<TStatusBar>(w.form, "StatusBar1")->setFocus();
    QFile::link(writer.slavePath(), w.dir.filePath("COM2"));
    w.open(2);
    QVERIFY(w.form->property("PortReady").toBool());
    QCOMPARE(w.tabIntoTheStatusBar(), nullptr);
}

void TestOpenReason::failedOpeningTellsWhyInTheTooltipAndOnStandardError_data()
{
    // What COMn leads to: "writer" a writer with the given probe answer, "held" a pty this test
    // holds open, a path for itself, nothing for no entry.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("com1");
    QTest::addColumn<QByteArray>("probeAnswer");
    QTest::addColumn<QString>("told"); // %PID is this process
    QTest::newRow("chosen port with nothing behind it") << 1 << QString() << QByteArray() << "没有 COM1：";
    QTest::newRow("chosen port held by this test")
        << 1 << "held" << QByteArray() << "COM1（%DEV）已被进程 tst_openreason（pid %PID）锁定";
    QTest::newRow("chosen port with a folder in its place")
        << 1 << "folder" << QByteArray() << "COM1（%DEV）是一个文件夹，不是串口设备。";
    QTest::newRow("chosen port that refuses the settings")
        << 1 << "/dev/null" << QByteArray() << "COM1（/dev/null）不接受串口参数";
    QTest::newRow("chosen port that stays silent")
        << 1 << "writer" << QByteArray() << "COM1（%DEV）已打开，但读卡器对握手 02 没有应答";
    QTest::newRow("chosen port with a wrong answer")
        << 1 << "writer" << QByteArray("\x15", 1) << "对握手 02 应答了 15 而不是 06";
    QTest::newRow("search without any port")
        << 0 << QString() << QByteArray() << "自动搜索 COM1–COM12 没有找到读卡器：没有可用的串口";
    QTest::newRow("search over a silent port")
        << 0 << "writer" << QByteArray()
        << "自动搜索 COM1–COM12 没有找到读卡器：COM1（%DEV）已打开，但读卡器对握手 02 没有应答";
}

void TestOpenReason::failedOpeningTellsWhyInTheTooltipAndOnStandardError()
{
    QFETCH(int, choice);
    QFETCH(QString, com1);
    QFETCH(QByteArray, probeAnswer);
    QFETCH(QString, told);
    FormFixture f;
    FakeWriter writer;
    writer.probeAnswer.clear();
    if (!probeAnswer.isEmpty())
        writer.probeAnswer.append({0, probeAnswer});
    std::unique_ptr<QSerialPort> holder;
    QString device = com1;
    if (com1 == "folder") {
        device = f.dir.filePath("COM1");
        QVERIFY(QDir(f.dir.path()).mkdir("COM1"));
    } else if (com1 == "writer" || com1 == "held") {
        device = writer.slavePath();
        if (com1 == "held") {
            holder = std::make_unique<QSerialPort>(device);
            QVERIFY(holder->open(QIODevice::ReadWrite));
        }
    }
    if (!device.isEmpty() && com1 != "folder")
        f.attach(1, device);
    told.replace("%DEV", device).replace("%PID", QString::number(QCoreApplication::applicationPid()));

    f.choosePort(choice);
    f.clickOpen();

    QCOMPARE(f.panel(1), QString("串口打开失败"));
    QCOMPARE(f.boxes->shown.size(), 1);
    QCOMPARE(f.boxes->shown.first().text, QString("串口通信错误 "));
    const QString tip = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
    QVERIFY2(tip.contains(told), qPrintable(tip));
    QVERIFY(!tip.contains('\n'));
    // The box says it too, below its own text, so nobody has to find the tooltip.
    QCOMPARE(f.boxes->shown.first().informativeText, tip);
    QVERIFY2(!tip.contains("rm -r"), qPrintable(tip)); // a folder may hold the user's files
    const QStringList lines = s_messages.filter("串口打开失败");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith("串口打开失败：" + tip), qPrintable(lines.first()));
}

void TestOpenReason::connectingClearsTheReason()
{
    FormFixture f;
    f.choosePort(1);
    f.clickOpen();
    QVERIFY(!control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1).isEmpty());

    FakeWriter writer;
    f.attach(1, writer.slavePath());
    f.clickOpen();
    QCOMPARE(f.panel(1), QString("打开串口COM1"));
    QVERIFY(control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1).isEmpty());
}

// Fixing the one entry named would still leave the others: each gets its line.
void TestOpenReason::searchNamesEveryUnusableEntry()
{
    FormFixture f;
    QVERIFY(QFile::link(f.dir.filePath("unplugged"), f.dir.filePath("COM2")));
    f.attach(3, "/dev/null");
    QVERIFY(QDir(f.dir.path()).mkdir("COM4"));

    f.choosePort(0);
    f.clickOpen();

    const QStringList tip = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1).split('\n');
    QCOMPARE(tip.size(), 4);
    QCOMPARE(tip.at(0), QString("自动搜索 COM1–COM12 没有找到读卡器："));
    QVERIFY2(tip.at(1).startsWith("COM2 条目"), qPrintable(tip.at(1)));
    QVERIFY2(tip.at(2).startsWith("COM3（/dev/null）不接受串口参数"), qPrintable(tip.at(2)));
    QVERIFY2(
        tip.at(3).startsWith(QString("COM4（%1）是一个文件夹，不是串口设备。").arg(f.dir.filePath("COM4"))),
        qPrintable(tip.at(3)));
    const QStringList lines = s_messages.filter("串口打开失败");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith("串口打开失败：" + tip.join('\n')), qPrintable(lines.first()));
}

QTEST_MAIN(TestOpenReason)
#include "tst_openreason.moc"
