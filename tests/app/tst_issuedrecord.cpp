#include "link/apdcomport.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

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

// The window started with --issued FILE, connected to a fake writer on COM1.
struct IssuingWindow
{
    explicit IssuingWindow(const QString& issuedRecordPath)
        : f(FormFixture::Marker::None, FormFixture::QuickLimits, issuedRecordPath)
    {
        f.attach(1, writer.slavePath());
        f.choosePort(1);
        f.clickOpen();
        FormFixture::settle();
    }

    FakeWriter writer;
    FormFixture f;
};

} // namespace

// The window's --issued FILE: every write attempt of the window becomes a row of the issuance
// record, in the headless writer's words.
class TestIssuedRecord : public QObject
{
    Q_OBJECT

private slots:
    void everyAttemptThatSentSomethingAppendsARow();
    void aRecordThatCannotBeWrittenIsReportedNamingTheFile();
    void withoutIssuedNoRecordAppears();
};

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
    w.f.form->Edit_KeySet->setText("123");
    w.f.clickGenerate(); // rejected: nothing sent, no row
    w.f.form->Edit_KeySet->setText("6B1E4D92");
    w.f.clickGenerate(); // written

    const QStringList rows = readRows(path);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(0), Header);
    const QStringList expected = {"1,written,00", "2,write-failed,FF", "3,probe-failed,", "4,written,00"};
    const QString device = w.f.form->ApdComPort1->devicePath();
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

void TestIssuedRecord::aRecordThatCannotBeWrittenIsReportedNamingTheFile()
{
    const QTemporaryDir records;
    const QString path = records.filePath("taken");
    QVERIFY(QDir().mkdir(path));
    IssuingWindow w(path);
    w.f.clickGenerate();

    const QList<RecordingBoxes::Shown>& shown = w.f.boxes->shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QString::fromUtf8("生成母卡执行成功"));
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(1).text.startsWith(QString::fromUtf8("无法写入发卡记录 \"%1\"：").arg(path)),
             qPrintable(shown.at(1).text));
    QVERIFY(w.f.form->Button_genMcard->isEnabled());
    QCOMPARE(w.writer.frames.size(), 1);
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

QTEST_MAIN(TestIssuedRecord)
#include "tst_issuedrecord.moc"
