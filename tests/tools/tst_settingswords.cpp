// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/settingswords.h"

#include <QRegularExpression>
#include <QTest>

using namespace Vorquell;

// Pins down the wording a user meets when the settings file is at fault. One data-driven test
// turns a fault of each sort into text through settingsFaultText. The other checks the warnings
// that warnAboutStartSecrets logs and the line that startSecretsStopText gives when the program
// stops instead. Both build their faults with the two small helpers, so a row shows little more
// than what sets it apart.
Q_DECLARE_METATYPE(Vorquell::SettingsFault)

namespace {

const QString File = QStringLiteral("/home/op/.config/Vorquell/MasterCardWriter.conf");

SettingsFault fault(SettingsFaultKind kind)
{
    return {kind, File, {}, {}, 0};
}

SettingsFault badValue(const QString& key, int digits)
{
    return {SettingsFaultKind::BadValue, File, {}, key, digits};
}

} // namespace

class TestSettingsWords : public QObject
{
    Q_OBJECT

private slots:
    void faultNamesTheFileAndWhy_data();
    void faultNamesTheFileAndWhy();
    void startSecretsWarnEachFaultWithWhatStandsInstead();
};

void TestSettingsWords::faultNamesTheFileAndWhy_data()
{
    QTest::addColumn<SettingsFault>("fault");
    QTest::addColumn<QString>("text");

    QTest::newRow("not a regular file")
        << fault(SettingsFaultKind::NotRegular) << File + ": not a regular file";
    QTest::newRow("too large") << fault(SettingsFaultKind::TooLarge) << File + ": larger than 64 KB";
    QTest::newRow("unreadable") << SettingsFault{SettingsFaultKind::Unreadable,
                                                 File,
                                                 SystemError(QStringLiteral("Permission denied")),
                                                 {},
                                                 0}
                                << File + ": Permission denied";
    QTest::newRow("unwritable") << fault(SettingsFaultKind::Unwritable) << File + ": cannot be written";
    QTest::newRow("bad key") << badValue("builtin/cardKey", 12)
                             << File + ": setting builtin/cardKey is not 12 hex digits";
    QTest::newRow("unknown key")
        << SettingsFault{SettingsFaultKind::UnknownKey, File, {}, "bulitin/cardKey", 0}
        << File + ": unknown setting bulitin/cardKey (misspelt?)";
    QTest::newRow("a card key as a group is told by its line")
        << SettingsFault{SettingsFaultKind::UnknownKey, File, {}, "A1B2C3D4E5F6/x", 0, 3}
        << File + ": line 3: unknown setting (misspelt?)";
    QTest::newRow("a password as a key in the registry, which has no lines")
        << SettingsFault{SettingsFaultKind::UnknownKey, File, {}, "builtin/1357246A", 0, 0}
        << File + ": an unknown setting, not named as it may hold a secret (misspelt?)";
    QTest::newRow("symbolic link to nothing")
        << fault(SettingsFaultKind::Dangling) << File + ": a symbolic link to nothing";
    QTest::newRow("bad password") << badValue("builtin/configPassword", 8)
                                  << File + ": setting builtin/configPassword is not 8 hex digits";
}

void TestSettingsWords::faultNamesTheFileAndWhy()
{
    QFETCH(SettingsFault, fault);
    QFETCH(QString, text);
    QCOMPARE(settingsFaultText(fault), text);
}

void TestSettingsWords::startSecretsWarnEachFaultWithWhatStandsInstead()
{
    BuiltinSecrets secrets;
    secrets.faults = {badValue("builtin/cardKey", 12), badValue("builtin/configPassword", 8)};
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(File + ": setting builtin/cardKey is not 12 hex digits; using the built-in value"));
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(File + ": setting builtin/configPassword is not 8 hex digits; using the built-in value"));
    warnAboutStartSecrets(secrets);

    secrets.faults = {fault(SettingsFaultKind::TooLarge)};
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(File + ": larger than 64 KB; using the built-in card key and password"));
    warnAboutStartSecrets(secrets);

    secrets.faults = {{SettingsFaultKind::UnknownKey, File, {}, "builtin/cardkey", 0}};
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(File + ": unknown setting builtin/cardkey (misspelt?); not used"));
    warnAboutStartSecrets(secrets);

    // Where the program stops instead, it says so, and not that a built-in value stands in.
    QCOMPARE(startSecretsStopText(badValue("builtin/cardKey", 12)),
             File + ": setting builtin/cardKey is not 12 hex digits; nothing sent");

    secrets.faults.clear();
    QTest::failOnWarning(QRegularExpression("."));
    warnAboutStartSecrets(secrets);
}

QTEST_GUILESS_MAIN(TestSettingsWords)
#include "tst_settingswords.moc"
