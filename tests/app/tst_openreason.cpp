// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <memory>

using namespace Vorquell;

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
    void connectingClearsTheReason();
    void searchNamesEveryUnusableEntry();

private:
    static void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static QStringList s_messages;
};

QStringList TestOpenReason::s_messages;

void TestOpenReason::captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg)
        s_messages.append(QString::fromLatin1(context.category) + ": " + message);
}

void TestOpenReason::init()
{
    s_messages.clear();
    qInstallMessageHandler(captureMessage);
}

void TestOpenReason::cleanup()
{
    qInstallMessageHandler(nullptr);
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
    if (com1 == "writer" || com1 == "held") {
        device = writer.slavePath();
        if (com1 == "held") {
            holder = std::make_unique<QSerialPort>(device);
            QVERIFY(holder->open(QIODevice::ReadWrite));
        }
    }
    if (!device.isEmpty())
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
