// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/issuedrecorddialog.h"
#include "app/windowlanguage.h"
#include "mastercard/usersettings.h"
#include "system/testing/resourcelimits.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"
#include "tests/tools/writecardrig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>

using namespace Vorquell;

namespace {

const QString Header = "card,outcome,result,time,port,device,profile,record";

QStringList readRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// A record path of the kind a table row names, none of which can keep a record: a folder, a
// link to a file, a dangling link, a file of /proc. Empty when it could not be made.
QString recordThatCannotBeKept(const QString& kind, const QTemporaryDir& records)
{
    const QString path = records.filePath("issued.csv");
    const QString target = records.filePath("target.csv");
    if (kind == "folder")
        return QDir().mkdir(path) ? path : QString();
    if (kind == "proc")
        return "/proc/self/issued.csv";
    if (kind == "proc status")
        return "/proc/self/status";
    if (kind == "link") {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return {};
    }
    return QFile::link(target, path) ? path : QString();
}

// The window started with --issued FILE, connected to a fake writer on COM1. The writer's own
// limits: a loaded machine may keep the fake writer from answering within a shortened one, and
// the rows would then tell of attempts the test did not make.
struct IssuingWindow
{
    explicit IssuingWindow(const QString& issuedRecordPath,
                           FormFixture::Marker marker = FormFixture::Marker::None)
        : f(marker, FormFixture::RealLimits, issuedRecordPath)
    {
        f.attach(1, writer.slavePath());
        f.choosePort(1);
        f.clickOpen();
        FormFixture::settle();
    }

    FakeWriter writer;
    FormFixture f;
};

// Chooses the record through "发卡记录…" as an operator does; the dialog stays open.
IssuedRecordDialog* chooseInWindow(FormFixture& f, const QString& path)
{
    control<QAction>(f.form, "issuedRecordAction")->trigger();
    auto* dialog = qobject_cast<IssuedRecordDialog*>(openDialog(f.form, "issuedRecordDialog"));
    if (!dialog)
        return nullptr;
    f.recordChoice = path;
    QTest::mouseClick(dialog->chooseButton, Qt::LeftButton);
    return dialog;
}

} // namespace

// The window's --issued FILE: every write attempt of the window becomes a row of the issuance
// record, in the headless writer's words.
class TestIssuedRecord : public QObject
{
    Q_OBJECT

private slots:
    void everyAttemptThatSentSomethingAppendsARow();
    void aRecordThatCannotBeKeptIsRefusedAtStart_data();
    void aRecordThatCannotBeKeptIsRefusedAtStart();
    void aRecordFailingLaterStopsFurtherWrites();
    void aFullRecordHoldsTheFrameBack();
    void aCardWhoseLogFailsOnceTheFrameIsOutGetsItsRow();
    void withoutIssuedNoRecordAppears();
    void profileColumnSaysWhenTheChoicesLeftTheProfile_data();
    void profileColumnSaysWhenTheChoicesLeftTheProfile();
    void recordChosenInTheWindowGetsTheHeadlessWritersRows();
    void aRecordChosenThatCannotBeKeptIsRefusedAtOnce_data();
    void aRecordChosenThatCannotBeKeptIsRefusedAtOnce();
    void theDialogFollowsTheRowsAndNamesTheLastCardByItsRow();
    void chosenRecordIsKeptForTheNextStartAndIssuedOverridesIt();
    void cleanup();
};

void TestIssuedRecord::cleanup()
{
    QVERIFY(storeIssuedRecord(QString()).isEmpty());
}

void TestIssuedRecord::everyAttemptThatSentSomethingAppendsARow()
{
    const QTemporaryDir records;
    const QString path = records.filePath("issued.csv");
    IssuingWindow w(path);
    QFile profile(records.filePath("site-a.ini"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("[profile]\nname=Site A, gate 2\n");
    profile.close();
    w.f.loadChoice = profile.fileName();
    w.f.form->loadProfileCommand();

    w.f.clickGenerate(); // written
    w.writer.resultAnswer = {{0, QByteArray::fromHex("02FF000003")}};
    w.f.clickGenerate(); // write failed
    w.writer.probeAnswer = {};
    w.f.clickGenerate(); // probe unanswered
    w.writer.probeAnswer = {{0, QByteArray::fromHex("06")}};
    w.writer.resultAnswer = {{0, QByteArray::fromHex("0200000003")}};
    control<QLineEdit>(w.f.form, "Edit_KeySet")->setText("123");
    w.f.clickGenerate(); // rejected: nothing sent, no row
    control<QLineEdit>(w.f.form, "Edit_KeySet")->setText("6B1E4D92");
    w.f.clickGenerate(); // written

    const QStringList rows = readRows(path);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(0), Header);
    const QStringList expected = {"1,written,00", "2,write-failed,FF", "3,probe-failed,", "4,written,00"};
    const QString device = w.f.form->session().devicePath();
    QVERIFY(!device.isEmpty());
    for (int i = 0; i < expected.size(); ++i) {
        const QString row = rows.at(i + 1);
        QVERIFY2(row.startsWith(expected.at(i) + ','), qPrintable(row));
        const QStringList fields = row.split(',');
        QVERIFY2(QDateTime::fromString(fields.at(3), Qt::ISODateWithMs).isValid(), qPrintable(row));
        QVERIFY2(fields.at(3).contains('.'), qPrintable(row));
        QVERIFY2(row.contains(",COM1," + device + ",\"Site A, gate 2\","), qPrintable(row));
        QVERIFY2(row.endsWith(",0102000000************40002808AA********00"), qPrintable(row));
    }
    QVERIFY(!readRows(path).join('\n').contains("6B1E4D92"));
}

void TestIssuedRecord::aRecordThatCannotBeKeptIsRefusedAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a symbolic link to a file") << "link";
    QTest::newRow("a dangling symbolic link") << "dangling";
}

void TestIssuedRecord::aRecordThatCannotBeKeptIsRefusedAtStart()
{
    QFETCH(QString, kind);
    const QTemporaryDir records;
    const QString path = recordThatCannotBeKept(kind, records);
    QVERIFY(!path.isEmpty());
    const QString target = records.filePath("target.csv"); // where the links lead
    IssuingWindow w(path);

    const QList<RecordingBoxes::Shown>& shown = w.f.boxes->shown;
    const QString named = QString::fromUtf8("无法写入发卡记录 \"%1\"：").arg(path);
    QCOMPARE(shown.size(), 1); // at start, before any card
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.startsWith(named), qPrintable(shown.at(0).text));
    // Another file or none, chosen in the window, without a restart.
    QVERIFY2(shown.at(0).text.contains(QString::fromUtf8("Ctrl+I 打开“发卡记录…”")),
             qPrintable(shown.at(0).text));

    // The writer is connected, yet 生成母卡 sends nothing while the record cannot be kept.
    w.f.clickGenerate();
    w.f.clickGenerate();
    QCOMPARE(shown.size(), 3);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(shown.at(i).icon, QMessageBox::Critical);
        QVERIFY2(shown.at(i).text.startsWith(named), qPrintable(shown.at(i).text));
    }
    QCOMPARE(w.writer.probes, 1); // the open command's only
    QVERIFY(w.writer.frames.isEmpty());
    QVERIFY(control<QPushButton>(w.f.form, "Button_genMcard")->isEnabled());
    // Nothing went through the link: the target is as it was, or still missing.
    QCOMPARE(QFileInfo::exists(target), kind == "link");
    QCOMPARE(QFileInfo(target).size(), 0);
}

void TestIssuedRecord::aRecordFailingLaterStopsFurtherWrites()
{
    const QTemporaryDir records;
    const QString path = records.filePath("issued.csv");
    IssuingWindow w(path);
    QVERIFY(w.f.boxes->shown.isEmpty());

    // The record becomes a folder once the card's frame is out: its row cannot be written.
    QObject::connect(&w.writer, &FakeWriter::frameTaken, &w.writer, [path] {
        QFile::remove(path);
        QDir().mkdir(path);
    });
    w.f.clickGenerate();

    const QList<RecordingBoxes::Shown>& shown = w.f.boxes->shown;
    const QString named = QString::fromUtf8("无法写入发卡记录 \"%1\"：").arg(path);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QString::fromUtf8("生成母卡执行成功"));
    QVERIFY2(shown.at(1).text.startsWith(named), qPrintable(shown.at(1).text));
    QCOMPARE(w.writer.frames.size(), 1);

    // The file would take the row again, but the window does not trust it with another card.
    QVERIFY(QDir().rmdir(path));
    w.f.clickGenerate();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(2).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(2).text.startsWith(named), qPrintable(shown.at(2).text));
    QCOMPARE(w.writer.frames.size(), 1);
    QCOMPARE(w.writer.probes, 2);
}

// A record whose file system takes no more bytes cannot take the card's intent either: the frame
// is held back and the box says why.
void TestIssuedRecord::aFullRecordHoldsTheFrameBack()
{
    const QTemporaryDir records;
    const QString path = records.filePath("issued.csv");
    IssuingWindow w(path);
    {
        const FileSizeLimit small(10);
        QVERIFY(small.isSet());
        w.f.clickGenerate();
    }
    const QList<RecordingBoxes::Shown>& shown = w.f.boxes->shown;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.startsWith(QString::fromUtf8("无法写入发卡记录 \"%1\"：").arg(path)),
             qPrintable(shown.at(0).text));
    QVERIFY(w.writer.frames.isEmpty());
    QVERIFY(control<QPushButton>(w.f.form, "Button_genMcard")->isEnabled());
}

// The writer may be writing the card once the frame is out: the write goes on to its end and the
// card gets its row, while the log's failure is reported as before.
void TestIssuedRecord::aCardWhoseLogFailsOnceTheFrameIsOutGetsItsRow()
{
    const QTemporaryDir records;
    const QString path = records.filePath("issued.csv");
    IssuingWindow w(path, FormFixture::Marker::File);
    w.writer.startAnswer = {{50, QByteArray::fromHex("02")}};
    const QString logFile = w.f.form->session().LogFileName();
    connect(&w.writer, &FakeWriter::frameTaken, &w.writer, [logFile] {
        QFile::remove(logFile);
        QDir().mkdir(logFile);
    });
    w.f.clickGenerate();

    const QList<RecordingBoxes::Shown>& shown = w.f.boxes->shown;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.contains(logFile), qPrintable(shown.at(0).text));
    const QStringList rows = readRows(path);
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.at(1).startsWith("1,written,00,"), qPrintable(rows.at(1)));
    QVERIFY(QDir().rmdir(logFile));
}

void TestIssuedRecord::withoutIssuedNoRecordAppears()
{
    const QTemporaryDir records;
    IssuingWindow w({});
    w.f.clickGenerate();
    QCOMPARE(w.f.boxes->shown.size(), 1);
    QCOMPARE(QDir(w.f.dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"COM1"});
    QCOMPARE(QDir(records.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
}

void TestIssuedRecord::profileColumnSaysWhenTheChoicesLeftTheProfile_data()
{
    QTest::addColumn<QList<int>>("wiegand");   // clicked in turn after loading
    QTest::addColumn<bool>("passwordInForce"); // chosen after loading
    QTest::addColumn<QString>("profile");

    QTest::newRow("as loaded") << QList<int>{} << false << "min";
    QTest::newRow("Wiegand 34 by hand") << QList<int>{1} << false << "min (changed)";
    QTest::newRow("Wiegand 34 and back to 26") << QList<int>{1, 0} << false << "min";
    QTest::newRow("password put in force") << QList<int>{} << true << "min (changed)";
}

void TestIssuedRecord::profileColumnSaysWhenTheChoicesLeftTheProfile()
{
    QFETCH(QList<int>, wiegand);
    QFETCH(bool, passwordInForce);
    QFETCH(QString, profile);

    const QTemporaryDir records;
    const QString path = records.filePath("issued.csv");
    IssuingWindow w(path);
    QFile file(records.filePath("min.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[output]\nformat=wiegand26\n");
    file.close();
    w.f.loadChoice = file.fileName();
    w.f.form->loadProfileCommand();
    for (int index : wiegand)
        clickItem(control<TRadioGroup>(w.f.form, "RadioGroup_weigenNum"), index);
    if (passwordInForce)
        clickItem(control<TRadioGroup>(w.f.form, "RadioGroup_KeySet"), 0);
    FormFixture::settle();
    w.f.clickGenerate();

    const QStringList rows = readRows(path);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).split(',').value(6), profile);
}

void TestIssuedRecord::recordChosenInTheWindowGetsTheHeadlessWritersRows()
{
    // The headless writer's row for one card of the profile.
    WriteCardRig rig;
    FakeWriter headless;
    QVERIFY(QFile::link(headless.slavePath(), rig.dir.filePath("COM1")));
    const QString theirs = rig.dir.filePath("issued.csv");
    QVERIFY(rig.run({"--profile", rig.profile, "--issued", theirs}));
    QCOMPARE(rig.process.exitCode(), 0);

    // The window's, with the same profile, into the record chosen in it.
    const QTemporaryDir records;
    const QString ours = records.filePath("issued.csv");
    IssuingWindow w({});
    w.f.loadChoice = rig.profile;
    w.f.form->loadProfileCommand();
    IssuedRecordDialog* dialog = chooseInWindow(w.f, ours);
    QVERIFY(dialog);
    QVERIFY(w.f.boxes->shown.isEmpty());
    QCOMPARE(w.f.form->issuedRecordPath(), ours);
    QCOMPARE(dialog->pathBox->text(), ours);
    QCOMPARE(dialog->rowsText->text(), QString("0"));
    w.f.clickGenerate();

    const QStringList theirRows = readRows(theirs);
    const QStringList ourRows = readRows(ours);
    QCOMPARE(ourRows.size(), 2);
    QCOMPARE(ourRows.at(0), theirRows.at(0));
    // The same columns but for the moment and the device each wrote through.
    const QStringList a = theirRows.at(1).split(',');
    const QStringList b = ourRows.at(1).split(',');
    QCOMPARE(b.size(), a.size());
    for (int column : {0, 1, 2, 4, 6, 7, 8})
        QCOMPARE(b.at(column), a.at(column));
    QCOMPARE(b.at(5), w.f.form->session().devicePath());

    // The dialog tells how far the record has got.
    dialog->refresh();
    QCOMPARE(dialog->rowsText->text(), QString("1"));
    QVERIFY2(dialog->lastCardText->text().startsWith(QString::fromUtf8("第 1 行，已写入，")),
             qPrintable(dialog->lastCardText->text()));

    // Switched off, the window keeps no more rows.
    QTest::mouseClick(dialog->offButton, Qt::LeftButton);
    QVERIFY(w.f.form->issuedRecordPath().isEmpty());
    w.f.clickGenerate();
    QCOMPARE(readRows(ours).size(), 2);
    QCOMPARE(w.writer.frames.size(), 2);
}

void TestIssuedRecord::aRecordChosenThatCannotBeKeptIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a symbolic link to a file") << "link";
    QTest::newRow("a dangling symbolic link") << "dangling";
    QTest::newRow("in /proc") << "proc";
    QTest::newRow("/proc/self/status") << "proc status";
}

// A refused choice changes nothing: the working record stays in use and kept, and says so.
void TestIssuedRecord::aRecordChosenThatCannotBeKeptIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    const QTemporaryDir records;
    const QString good = records.filePath("good.csv");
    const QString path = recordThatCannotBeKept(kind, records);
    QVERIFY(!path.isEmpty());
    IssuingWindow w({});
    QVERIFY(chooseInWindow(w.f, good));
    QVERIFY(w.f.boxes->shown.isEmpty());
    IssuedRecordDialog* dialog = chooseInWindow(w.f, path);
    QVERIFY(dialog);

    const QList<RecordingBoxes::Shown>& shown = w.f.boxes->shown;
    const QString named = QString::fromUtf8("无法写入发卡记录 \"%1\"：").arg(path);
    QCOMPARE(shown.size(), 1); // when chosen, before any card
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QCOMPARE(shown.at(0).caption, QString::fromUtf8("错误提示"));
    QVERIFY2(shown.at(0).text.startsWith(named), qPrintable(shown.at(0).text));
    QVERIFY2(shown.at(0).informativeText.contains(QString::fromUtf8("保持原样")),
             qPrintable(shown.at(0).informativeText));
    // The reason in the window's language too, only paths keeping their letters; a name in /proc,
    // there or not, is on a system file system, not a system error's own words.
    const QString reason = shown.at(0).text.mid(named.size());
    QVERIFY2(!reason.contains(QRegularExpression("(?<![/\\w])[A-Za-z]{3,}")), qPrintable(reason));
    if (kind.startsWith("proc"))
        QVERIFY2(reason.contains(QString::fromUtf8("系统文件系统")), qPrintable(reason));

    QCOMPARE(w.f.form->issuedRecordPath(), good);
    QCOMPARE(dialog->pathBox->text(), good);
    QCOMPARE(dialog->rowsText->text(), QString::fromUtf8("0"));
    QVERIFY(dialog->noteText->isVisible());
    QVERIFY2(dialog->noteText->text().contains(path), qPrintable(dialog->noteText->text()));
    QCOMPARE(userSetting(IssuedRecordSetting), std::optional(good));
    // The note follows a switch of the window's language, as the rest of the dialog does.
    applyWindowLanguage(WindowLanguage::English);
    QTRY_VERIFY2(dialog->noteText->text().startsWith("Not taken: “" + path),
                 qPrintable(dialog->noteText->text()));
    applyWindowLanguage(WindowLanguage::Chinese);
    QTRY_VERIFY2(dialog->noteText->text().startsWith(QString::fromUtf8("未采用“") + path),
                 qPrintable(dialog->noteText->text()));

    // Cards go on into the working record.
    w.f.clickGenerate();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).text, QString::fromUtf8("生成母卡执行成功"));
    QCOMPARE(w.writer.frames.size(), 1);
    QCOMPARE(readRows(good).size(), 2);
    QVERIFY(!dialog->noteText->isVisible() || dialog->noteText->text().contains(path));

    // The next start finds the working record, not the refused one.
    QCOMPARE(issuedRecordAtStart(std::nullopt), good);
}

void TestIssuedRecord::theDialogFollowsTheRowsAndNamesTheLastCardByItsRow()
{
    const QTemporaryDir records;
    const QString path = records.filePath("issued.csv");
    {
        IssuingWindow w(path);
        control<QAction>(w.f.form, "issuedRecordAction")->trigger();
        auto* dialog = qobject_cast<IssuedRecordDialog*>(openDialog(w.f.form, "issuedRecordDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->lastCardText->text(), QString("-"));
        w.f.clickGenerate();
        w.f.clickGenerate();
        QCOMPARE(dialog->rowsText->text(), QString("2"));
        const QString last = dialog->lastCardText->text();
        QVERIFY2(last.startsWith(QString::fromUtf8("第 2 行，已写入，")), qPrintable(last));
        QVERIFY2(last.contains(QDate::currentDate().toString(Qt::ISODate)), qPrintable(last));
    }
    // Card numbers start again with the next run; the row tells the cards apart.
    IssuingWindow w(path);
    w.f.clickGenerate();
    control<QAction>(w.f.form, "issuedRecordAction")->trigger();
    auto* dialog = qobject_cast<IssuedRecordDialog*>(openDialog(w.f.form, "issuedRecordDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->rowsText->text(), QString("3"));
    const QString last = dialog->lastCardText->text();
    QVERIFY2(last.startsWith(QString::fromUtf8("第 3 行，已写入，")), qPrintable(last));
    QVERIFY2(last.endsWith(QString::fromUtf8("（该次运行的第 1 张）")), qPrintable(last));
}

void TestIssuedRecord::chosenRecordIsKeptForTheNextStartAndIssuedOverridesIt()
{
    const QTemporaryDir records;
    const QString chosen = records.filePath("chosen.csv");
    {
        IssuingWindow w({});
        QVERIFY(chooseInWindow(w.f, chosen));
    }
    QCOMPARE(userSetting(IssuedRecordSetting), std::optional(chosen));

    // The next start takes it, and writes its rows there.
    QCOMPARE(issuedRecordAtStart(std::nullopt), chosen);
    {
        IssuingWindow w(issuedRecordAtStart(std::nullopt));
        w.f.clickGenerate();
        QCOMPARE(readRows(chosen).size(), 2);
    }

    // --issued holds for its run only: the kept choice stays.
    const QString given = records.filePath("given.csv");
    {
        IssuingWindow w(issuedRecordAtStart(given));
        w.f.clickGenerate();
    }
    QCOMPARE(readRows(given).size(), 2);
    QCOMPARE(readRows(chosen).size(), 2);
    QCOMPARE(issuedRecordAtStart(std::nullopt), chosen);
}

QTEST_MAIN(TestIssuedRecord)
#include "tst_issuedrecord.moc"
