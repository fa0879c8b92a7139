// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/testing/filenodes.h"
#include "tests/support/programrun.h"
#include "tests/support/ptypair.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

// Form_Com_Prg --list-ports and vorquell-write-card --list-ports, each run as a real process
// from a program directory of its own, whose COMn entries lead to this test's pseudo-terminals,
// and with a user folder of its own holding more entries. Both give the one listing, so every
// case runs against each.
class TestListPorts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void jsonNamesEachEntryItsDeviceAccessAndHolder_data() { addPrograms(); }
    void jsonNamesEachEntryItsDeviceAccessAndHolder();
    void tableForPeopleShowsTheSameWithoutADisplay_data() { addPrograms(); }
    void tableForPeopleShowsTheSameWithoutADisplay();
    void unknownOptionIsAUsageError_data() { addPrograms(); }
    void unknownOptionIsAUsageError();
    void fifoPlantedAsALockIsPassedOver_data() { addPrograms(); }
    void fifoPlantedAsALockIsPassedOver();

private:
    static void addPrograms();
    QProcessEnvironment environment() const;
    QString run(const QStringList& args, int* exitCode = nullptr);

    QString m_program; // the copy in the program directory
    QString m_userDir; // $XDG_CONFIG_HOME/Vorquell/ of the runs

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PtyPair> m_free;
    std::unique_ptr<PtyPair> m_held;
    std::unique_ptr<QSerialPort> m_holder;
};

void TestListPorts::addPrograms()
{
    QTest::addColumn<QString>("built");
    QTest::newRow("Form_Com_Prg") << QString(FORM_COM_PRG);
    QTest::newRow("vorquell-write-card") << QString(WRITE_CARD);
}

void TestListPorts::init()
{
    QFETCH(QString, built);
    m_dir = std::make_unique<QTemporaryDir>();
    // The program finds its COMn entries next to its real file, so it is copied, not linked.
    m_program = m_dir->filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QFile::copy(built, m_program));
    QVERIFY(QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner));
    m_free = std::make_unique<PtyPair>();
    m_held = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(m_free->slavePath(), m_dir->filePath("COM1")));
    QVERIFY(QFile::link(m_held->slavePath(), m_dir->filePath("COM2")));
    QVERIFY(QFile::link(m_dir->filePath("unplugged"), m_dir->filePath("COM3")));
    QVERIFY(QFile::link("/dev/null", m_dir->filePath("COM5")));
    QVERIFY(QDir(m_dir->path()).mkdir("COM6"));
    m_holder = std::make_unique<QSerialPort>(m_held->slavePath());
    QVERIFY(m_holder->open(QIODevice::ReadWrite));
    // COM2 is the program folder's; the user's COM2 is left unused, the user's COM4 is taken.
    m_userDir = m_dir->filePath("config/Vorquell/");
    QVERIFY(QDir().mkpath(m_userDir));
    QVERIFY(QFile::link("/dev/null", m_userDir + "COM2"));
    QVERIFY(QFile::link(m_free->slavePath(), m_userDir + "COM4"));
}

QProcessEnvironment TestListPorts::environment() const
{
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    return environment;
}

QString TestListPorts::run(const QStringList& args, int* exitCode)
{
    const ProgramRun r = runProgram(m_program, args, {}, environment(), 30000);
    if (!r.finished)
        qWarning("%s did not finish", qPrintable(m_program));
    if (exitCode)
        *exitCode = r.exitCode;
    else if (r.exitCode != 0)
        qWarning("%s failed: %s", qPrintable(m_program), qPrintable(r.err));
    return r.out;
}

void TestListPorts::jsonNamesEachEntryItsDeviceAccessAndHolder()
{
    const QStringList lines = run({"--list-ports", "--json"}).split('\n', Qt::SkipEmptyParts);
    QList<QJsonObject> numbered;
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(line));
        const QJsonObject port = doc.object();
        if (port.value("port").isNull())
            QCOMPARE(port.value("excluded").toString(), QString("kernel console"));
        else
            numbered.append(port);
    }
    QCOMPARE(numbered.size(), 12);
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(numbered.at(n - 1).value("port").toInt(), n);

    const QJsonObject com1 = numbered.at(0);
    QCOMPARE(com1.value("entry").toString(), m_dir->filePath("COM1"));
    QCOMPARE(com1.value("device").toString(), m_free->slavePath());
    QCOMPARE(com1.value("present").toBool(), true);
    QCOMPARE(com1.value("access").toBool(), true);
    // Its owner reads and writes it; the rest is the mount's own choice (0600 here, 0620 with systemd).
    QVERIFY2(com1.value("mode").toString().startsWith("crw-"), qPrintable(com1.value("mode").toString()));
    QVERIFY(com1.value("group").isString());
    QCOMPARE(com1.value("serialPort").toBool(), true);
    // This test holds the pty's master side: it is the device on the line, not in its way.
    QCOMPARE(com1.value("heldBy").toArray(), QJsonArray());

    const QJsonArray holders = numbered.at(1).value("heldBy").toArray();
    QCOMPARE(holders.size(), 1); // through its lock file and its descriptor, named once
    QCOMPARE(holders.first().toObject().value("pid").toInteger(), QCoreApplication::applicationPid());
    QCOMPARE(holders.first().toObject().value("name").toString(), QString("tst_listports"));

    const QJsonObject com3 = numbered.at(2);
    QCOMPARE(com3.value("entry").toString(), m_dir->filePath("COM3"));
    QCOMPARE(com3.value("device").toString(), m_dir->filePath("unplugged"));
    QCOMPARE(com3.value("present").toBool(), false);
    QCOMPARE(com3.value("access").toBool(), false);

    // Each entry names its folder; a number without one is the system's.
    const QString programDir = m_dir->path() + '/';
    for (int n : {0, 1, 2, 4, 5}) {
        QCOMPARE(numbered.at(n).value("from").toString(), QString("program"));
        QCOMPARE(numbered.at(n).value("folder").toString(), programDir);
    }
    const QJsonObject com4 = numbered.at(3);
    QCOMPARE(com4.value("from").toString(), QString("user"));
    QCOMPARE(com4.value("folder").toString(), m_userDir);
    QCOMPARE(com4.value("entry").toString(), m_userDir + "COM4");
    QCOMPARE(com4.value("device").toString(), m_free->slavePath());
    for (int n = 7; n <= 12; ++n) {
        const QJsonObject port = numbered.at(n - 1);
        QVERIFY(port.value("folder").isNull() && port.value("entry").isNull());
        QCOMPARE(port.value("from"), port.value("device").isNull() ? QJsonValue() : QJsonValue("system"));
    }

    // Only a terminal device is a port: whatever else holds /dev/null is in nobody's way.
    const QJsonObject com5 = numbered.at(4);
    QCOMPARE(com5.value("kind").toString(), QString("character device"));
    QCOMPARE(com5.value("serialPort").toBool(), false);
    QCOMPARE(com5.value("access").toBool(), false);
    QCOMPARE(com5.value("heldBy").toArray(), QJsonArray());
    const QJsonObject com6 = numbered.at(5);
    QCOMPARE(com6.value("kind").toString(), QString("directory"));
    QCOMPARE(com6.value("serialPort").toBool(), false);
    QCOMPARE(com6.value("access").toBool(), false);
}

void TestListPorts::tableForPeopleShowsTheSameWithoutADisplay()
{
    const QStringList lines = run({"--list-ports"}).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 13);
    QVERIFY2(lines.at(0).startsWith("PORT") && lines.at(0).contains("HELD BY"), qPrintable(lines.at(0)));
    const QString com1 = lines.at(1);
    QVERIFY2(com1.startsWith("COM1 ") &&
                 com1.contains(m_dir->filePath("COM1") + " -> " + m_free->slavePath()),
             qPrintable(com1));
    QVERIFY2(lines.at(2).contains(QString("tst_listports(%1)").arg(QCoreApplication::applicationPid())),
             qPrintable(lines.at(2)));
    QVERIFY2(lines.at(3).contains(m_dir->filePath("unplugged") + " (missing)"), qPrintable(lines.at(3)));
    QVERIFY2(lines.at(5).contains("no (character device, not a serial port)  -"), qPrintable(lines.at(5)));
    QVERIFY2(lines.at(6).contains("no (directory, not a serial port)"), qPrintable(lines.at(6)));
    // Columns line up: every row has its device where the header has DEVICE, and where its
    // number comes from under FROM.
    const int deviceColumn = lines.at(0).indexOf("DEVICE");
    QCOMPARE(com1.indexOf(m_dir->filePath("COM1")), deviceColumn);
    const int fromColumn = lines.at(0).indexOf("FROM");
    QVERIFY(fromColumn > 0 && fromColumn < deviceColumn);
    QCOMPARE(com1.mid(fromColumn, 8), QString("program "));
    const QString com4 = lines.at(4);
    QCOMPARE(com4.mid(fromColumn, 5), QString("user "));
    QVERIFY2(com4.indexOf(m_userDir + "COM4 -> " + m_free->slavePath()) == deviceColumn, qPrintable(com4));
}

void TestListPorts::unknownOptionIsAUsageError()
{
    int exitCode = -1;
    run({"--list-ports", "--bogus"}, &exitCode);
    QCOMPARE(exitCode, 2);
}

// Anyone may make a FIFO in /tmp, one of the folders the lock of a serial port is looked for in:
// opened as a file, it would hold the listing until someone writes to it.
void TestListPorts::fifoPlantedAsALockIsPassedOver()
{
    const QString lock = "/tmp/LCK.." + m_free->slavePath().mid(5).replace('/', '_');
    if (QFileInfo::exists(lock) || QFileInfo(lock).isSymLink())
        QSKIP(qPrintable(lock + " is there already, and not this test's"));
    QVERIFY(makeFifo(lock));
    const auto removeLock = qScopeGuard([&lock] { QFile::remove(lock); });

    const ProgramRun r = runProgram(m_program, {"--list-ports", "--json"}, {}, environment(), 10000);
    QVERIFY2(r.finished, "the listing waited on the FIFO");
    QCOMPARE(r.exitCode, 0);
    const QJsonObject com1 = QJsonDocument::fromJson(r.out.section('\n', 0, 0).toUtf8()).object();
    QCOMPARE(com1.value("device").toString(), m_free->slavePath());
    QCOMPARE(com1.value("heldBy").toArray(), QJsonArray());
}

QTEST_GUILESS_MAIN(TestListPorts)
#include "tst_listports.moc"
