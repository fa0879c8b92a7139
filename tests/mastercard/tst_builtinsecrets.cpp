// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/builtinsecrets.h"
#include "mastercard/usersettings.h"
#include "system/testing/filenodes.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// Checks what readBuiltinSecrets makes of the user's INI settings file: the two values it takes,
// the built-in defaults it falls back to, and the faults and warnings it gives. The tests share
// one path under XDG_CONFIG_HOME, which must be set before the run, so init makes the folder and
// cleanup empties it around each data row. Expected values are literals, the built-in defaults, or
// what QSettings reads from a copy of the same text. Files that could block or flood a reader are
// tried in a child process, whose exit code and two output streams are then compared.
const QByteArray GoodSettings = "[builtin]\ncardKey=0123456789AB\nconfigPassword=FEDCBA98\n";

QString configHome()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

// The one file the README names.
QString settingsFile()
{
    return configHome() + "/Vorquell/MasterCardWriter.conf";
}

// Settings padded with comment lines to exactly `size` bytes.
QByteArray goodSettingsOfSize(qint64 size)
{
    // The 2 stands for the ';' and the line end of the padding line. With the 55 bytes of
    // GoodSettings, a size of 65536 gives 65479 'x', a padding line of 65481 bytes and 65536 in
    // total. The size must be at least 57, or the result comes out longer than asked.
    QByteArray padding = ";" + QByteArray(size - GoodSettings.size() - 2, 'x') + "\n";
    return padding + GoodSettings;
}

} // namespace

class TestBuiltinSecrets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settingsFileIsRead_data();
    void settingsFileIsRead();
    void settingsAreReadAsQSettingsReadsThem_data();
    void settingsAreReadAsQSettingsReadsThem();
    void badValueIsAFaultNamingTheFileAndTheKey();
    void organisationWideFileIsNotRead();
    void relativeConfigHomeCountsAsNotSet();
    void unfitSettingsFileIsWarnedAboutAndLeftUnread_data();
    void unfitSettingsFileIsWarnedAboutAndLeftUnread();
};

void TestBuiltinSecrets::initTestCase()
{
    // A failure here makes Qt Test skip the test functions. Without it the paths would begin at
    // "/Vorquell", and cleanup would delete recursively there.
    QVERIFY2(!configHome().isEmpty(), "XDG_CONFIG_HOME must point at a scratch folder");
}

void TestBuiltinSecrets::init()
{
    QVERIFY(QDir(configHome()).mkpath("Vorquell"));
}

// Runs after each row, also after one that failed, so it has to cope with whatever node a test
// left at the settings path. QFile::remove takes a file, a FIFO or a link itself without touching
// the link's target, but it cannot remove a directory, hence the second call. Vorquell.conf lies
// beside the folder and needs a call of its own.
void TestBuiltinSecrets::cleanup()
{
    QFile::remove(settingsFile());
    QDir(settingsFile()).removeRecursively();
    QDir(configHome() + "/Vorquell").removeRecursively();
    QFile::remove(configHome() + "/Vorquell.conf");
}

void TestBuiltinSecrets::settingsFileIsRead_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("regular file") << "file" << GoodSettings;
    QTest::newRow("symbolic link to a regular file") << "link" << GoodSettings;
    // The largest size still accepted; the row with one byte more is among the unfit files below.
    QTest::newRow("64 KB exactly") << "file" << goodSettingsOfSize(64 * 1024);
}

void TestBuiltinSecrets::settingsFileIsRead()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, contents);

    if (place == "link") {
        // The target lies in the same folder, so cleanup removes it along with the link.
        const QString elsewhere = configHome() + "/Vorquell/shared.conf";
        writeFile(elsewhere, contents);
        QVERIFY(QFile::link(elsewhere, settingsFile()));
    } else {
        writeFile(settingsFile(), contents);
    }
    const BuiltinSecrets secrets = readBuiltinSecrets();
    QCOMPARE(secrets.cardKey, QString("0123456789AB"));
    QCOMPARE(secrets.configPassword, QString("FEDCBA98"));
}

// The rows hold only INI text and no expected values, since the test works those out with
// QSettings. A new row needs nothing but a unique tag and its text.
void TestBuiltinSecrets::settingsAreReadAsQSettingsReadsThem_data()
{
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("blanks around the equals sign and the group")
        << QByteArray("[ builtin ]\n  cardKey = 0123456789ab  \nconfigPassword\t=FEDCBA98\n");
    QTest::newRow("comment after the value") << QByteArray("[builtin]\ncardKey=0123456789AB ; site key\n"
                                                           "configPassword=FEDCBA98;x\n");
    // Quotes keep the ';' in the value, so the password is FEDC;BA98: nine characters, not eight
    // hex digits, and therefore refused.
    QTest::newRow("quoted") << QByteArray(
        "[builtin]\ncardKey=\"0123456789AB\"\nconfigPassword=\"FEDC;BA98\"\n");
    QTest::newRow("CRLF and a byte order mark")
        << QByteArray("\xEF\xBB\xBF[builtin]\r\ncardKey=0123456789AB\r\nconfigPassword=FEDCBA98\r\n");
    QTest::newRow("the last of a key given twice")
        << QByteArray("[builtin]\ncardKey=0123456789AB\n[other]\ncardKey=111111111111\n"
                      "[builtin]\ncardKey=222222222222\n");
    QTest::newRow("names are case-sensitive")
        << QByteArray("[Builtin]\ncardKey=0123456789AB\n[builtin]\nconfigpassword=FEDCBA98\n");
    QTest::newRow("outside the group")
        << QByteArray("cardKey=0123456789AB\n[general]\nconfigPassword=FEDCBA98\n");
    QTest::newRow("a '#' is no comment") << QByteArray("[builtin]\n# note\ncardKey=0123456789AB #x\n");
    // An empty value is not the same as a missing key: contains() is true, the pattern fails, and
    // both keys are expected as faults.
    QTest::newRow("empty value") << QByteArray("[builtin]\ncardKey=\nconfigPassword=\"\"\n");
    // QSettings reads a comma as a list separator, and a list of two turns into an empty string,
    // so this key is expected to be refused too.
    QTest::newRow("a list") << QByteArray("[builtin]\ncardKey=0123,456789AB\n");
    QTest::newRow("a line that is no setting")
        << QByteArray("[builtin]\nnot a setting\ncardKey=0123456789AB\n]\nconfigPassword=FEDCBA98\n");
    QTest::newRow("a misspelt group") << QByteArray("[bulitin]\ncardKey=0123456789AB\n");
    QTest::newRow("every key the program knows")
        << QByteArray("[builtin]\ncardKey=0123456789AB\nconfigPassword=FEDCBA98\n[ui]\nlanguage=en\n[record]"
                      "\nissued=/r.csv\n");
    QTest::newRow("a lone CR ends a line")
        << QByteArray("[builtin]\rcardKey=0123456789AB\rconfigPassword=FEDCBA98\r");
}

// QSettings cannot read from the checked descriptor, so the program reads the INI text itself;
// what it makes of the two keys must be what QSettings makes of them.
void TestBuiltinSecrets::settingsAreReadAsQSettingsReadsThem()
{
    QFETCH(QByteArray, contents);

    // QSettings keeps what it read of a path for a while: its copy gets a name of its own.
    const QString copy = configHome() + "/Vorquell/" + QTest::currentDataTag() + ".conf";
    // The tag becomes part of a file name, so a row's tag must not contain a '/'.
    writeFile(copy, contents);
    const QSettings settings(copy, QSettings::IniFormat);
    QStringList refused;
    // A missing key gives the default without a fault; a value of the wrong form gives the default
    // and is noted in refused. A good value is expected in upper case, so 0123456789ab becomes
    // 0123456789AB.
    const auto expected = [&](const QString& key, int digits, const QString& builtIn) {
        if (!settings.contains(key))
            return builtIn;
        const QString value = settings.value(key).toString();
        // \A and \z tie the pattern to the whole value; a '$' would also match before a trailing
        // line feed.
        if (QRegularExpression(QString("\\A[0-9A-Fa-f]{%1}\\z").arg(digits)).match(value).hasMatch())
            return value.toUpper();
        refused << key;
        return builtIn;
    };
    // The order of these two calls sets the order of refused, which is compared as a list: a fault
    // for cardKey has to come before one for configPassword.
    const QString cardKey = expected("builtin/cardKey", 12, BuiltinCardKeyDefault);
    const QString configPassword = expected("builtin/configPassword", 8, BuiltinConfigPasswordDefault);
    // Every other key QSettings finds is one the program has none of: a misspelling, reported.
    QStringList unknown;
    for (const QString& key : settings.allKeys()) {
        if (!KnownUserSettings.contains(key))
            unknown << key;
    }
    // Only the expected list is sorted, so the program itself has to report unknown keys in sorted
    // order.
    unknown.sort();

    writeFile(settingsFile(), contents);
    const BuiltinSecrets secrets = readBuiltinSecrets();
    QCOMPARE(secrets.cardKey, cardKey);
    QCOMPARE(secrets.configPassword, configPassword);
    QStringList faulted;
    QStringList faultedUnknown;
    // UnknownKey faults go to one list and faults of whatever other kind to the other, so an
    // unexpected kind still shows up in the comparison with refused.
    for (const SettingsFault& fault : secrets.faults)
        (fault.kind == SettingsFaultKind::UnknownKey ? faultedUnknown : faulted) << fault.key;
    QCOMPARE(faulted, refused);
    QCOMPARE(faultedUnknown, unknown);
}

void TestBuiltinSecrets::badValueIsAFaultNamingTheFileAndTheKey()
{
    // Thirteen digits where twelve are wanted. The password beside it is still taken: one bad
    // value does not discard the rest of the file.
    writeFile(settingsFile(), "[builtin]\ncardKey=0123456789ABC\nconfigPassword=FEDCBA98\n");
    const BuiltinSecrets secrets = readBuiltinSecrets();
    QCOMPARE(secrets.cardKey, BuiltinCardKeyDefault);
    QCOMPARE(secrets.configPassword, QString("FEDCBA98"));
    QCOMPARE(secrets.faults.size(), 1);
    const SettingsFault fault = secrets.faults.first();
    QCOMPARE(fault.kind, SettingsFaultKind::BadValue);
    QCOMPARE(fault.file, settingsFile());
    QCOMPARE(fault.key, QString("builtin/cardKey"));
    // The number of digits wanted, not the thirteen found.
    QCOMPARE(fault.digits, 12);
}

void TestBuiltinSecrets::organisationWideFileIsNotRead()
{
    // QSettings by itself falls back to this organisation-wide file for keys the application's own
    // file lacks; the program must not.
    writeFile(configHome() + "/Vorquell.conf", GoodSettings);
    const BuiltinSecrets secrets = readBuiltinSecrets();
    QCOMPARE(secrets.cardKey, BuiltinCardKeyDefault);
    QCOMPARE(secrets.configPassword, BuiltinConfigPasswordDefault);
}

// As for the COMn entries and the log marker: the settings are read and kept in the one folder.
void TestBuiltinSecrets::relativeConfigHomeCountsAsNotSet()
{
    const QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QString folder = QDir::currentPath();
    // A failed QVERIFY returns at once, so the restoring is left to a guard. It is declared after
    // scratch and thus runs first: the process has left the temporary folder before that is
    // removed, and cleanup sees the real XDG_CONFIG_HOME again.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", configHome);
        QDir::setCurrent(folder);
    });
    qputenv("HOME", QFile::encodeName(scratch.filePath("home")));
    qputenv("XDG_CONFIG_HOME", "relative");
    // Were "relative" taken as a path, it would resolve against the current folder; moving into
    // scratch makes such a folder appear where the last check looks for it.
    QVERIFY(QDir::setCurrent(scratch.path()));

    const QString file = scratch.filePath("home/.config/Vorquell/MasterCardWriter.conf");
    writeFile(file, GoodSettings);
    QCOMPARE(readBuiltinSecrets().cardKey, QString("0123456789AB"));
    QVERIFY(writeUserSetting("ui/language", "en").ok());
    QCOMPARE(userSetting("ui/language"), std::optional<QString>("en"));
    QVERIFY(readFile(file).contains("language=en"));
    QVERIFY(!QFileInfo::exists(scratch.filePath("relative")));
}

void TestBuiltinSecrets::unfitSettingsFileIsWarnedAboutAndLeftUnread_data()
{
    // The kind is either a word for a special node or a size in bytes, which the test's last
    // branch turns into a number.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("FIFO") << "fifo"
                          << "not a regular file";
    QTest::newRow("symbolic link to a FIFO") << "link to fifo"
                                             << "not a regular file";
    QTest::newRow("directory") << "directory"
                               << "not a regular file";
    QTest::newRow("64 KB and one byte") << "65537"
                                        << "larger than 64 KB";
    QTest::newRow("sparse 1 GB") << "1073741824"
                                 << "larger than 64 KB";
    QTest::newRow("symbolic link to nothing") << "dangling"
                                              << "a symbolic link to nothing";
}

void TestBuiltinSecrets::unfitSettingsFileIsWarnedAboutAndLeftUnread()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString fifo = configHome() + "/Vorquell/fifo";
    if (kind == "fifo") {
        // Opening a FIFO for reading blocks until a writer comes, and none does here; a reader
        // must find out the type without waiting.
        QVERIFY(makeFifo(settingsFile()));
    } else if (kind == "link to fifo") {
        QVERIFY(makeFifo(fifo));
        QVERIFY(QFile::link(fifo, settingsFile()));
    } else if (kind == "directory") {
        QVERIFY(QDir().mkdir(settingsFile()));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(configHome() + "/Vorquell/gone.conf", settingsFile()));
    } else {
        const qint64 size = kind.toLongLong();
        // 65537 bytes are written out in full and the resize changes nothing. For 1 GB only the 55
        // good bytes are written, and resize extends the file with a hole instead of real data.
        // Both begin with or contain valid settings, so built-in values in the output show that
        // the file was refused for its size.
        writeFile(settingsFile(), size <= 64 * 1024 + 1 ? goodSettingsOfSize(size) : GoodSettings);
        QFile f(settingsFile());
        QVERIFY(f.resize(size));
    }

    // In a process of its own, so a reader that blocks or swallows a gigabyte fails the test
    // instead of hanging it.
    QProcess reader;
    reader.start(QStringLiteral(BUILTINSECRETS_READER));
    const bool finished = reader.waitForFinished(10000);
    if (!finished)
        reader.kill();
    QVERIFY2(finished, "reading the settings did not finish");
    // An unfit file is a warning and not a failure: the reader still ends with 0 and reports the
    // defaults for both values.
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(reader.readAllStandardOutput(), QByteArray("cardKey built-in\nconfigPassword built-in\n"));
    const QString warning = QString::fromUtf8(reader.readAllStandardError());
    QVERIFY2(warning.contains(settingsFile() + ": " + reason), qPrintable(warning));
}

QTEST_GUILESS_MAIN(TestBuiltinSecrets)
#include "tst_builtinsecrets.moc"
