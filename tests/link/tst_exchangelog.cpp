#include "exchangelog.h"
#include "linkerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray expectedFile(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toLatin1() + "\r\n";
    return bytes;
}

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// A log on the window's three fields, in a program directory of its own.
struct Run
{
    explicit Run(const QString& dir,
                 const QDateTime& created = QDateTime(QDate(2026, 12, 15), QTime(9, 5, 3)))
        : log(lines, fileName, enabled)
    {
        log.setUp(dir, created);
    }
    QStringList lines;
    QString fileName;
    bool enabled = false;
    ExchangeLog log;
};

class TestExchangeLog : public QObject
{
    Q_OBJECT

private slots:
    void lineFormatAndTimeText();
    void fileNameFromCreationTime();
    void withoutMarkerNothingIsWritten();
    void markerMustBeAFile();
    void fileHoldsExactlyTheRunsLinesAfterEveryLine();
    void laterRunInTheSameMinuteReplacesTheFile();
    void failedSaveRaisesNamingTheFileAndALaterSaveRecovers();
    void fileChangedBehindTheLogIsRewritten();
};

void TestExchangeLog::lineFormatAndTimeText()
{
    QTemporaryDir dir;
    Run run(dir.path() + '/');
    const QString time = ExchangeLog::timeText(QDateTime(QDate(2026, 1, 2), QTime(14, 5, 9, 47)));
    QCOMPARE(time, QString("14:05:09 047"));
    QCOMPARE(ExchangeLog::timeText(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0, 0))), QString("00:00:00 000"));
    run.log.WriteLogLine("02", "Sendhex ", time);
    run.log.WriteLogLine("06", "Recevhex ", "14:05:09 078");
    QCOMPARE(run.lines, QStringList({"14:05:09 047;Sendhex ; 02;", "14:05:09 078;Recevhex ; 06;"}));
}

void TestExchangeLog::fileNameFromCreationTime()
{
    QCOMPARE(ExchangeLog::fileNameFor("/opt/x/", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 59))),
             QString("/opt/x/202603040506.Log"));
    QCOMPARE(ExchangeLog::fileNameFor("/opt/x/", QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
             QString("/opt/x/202612312359.Log"));
}

void TestExchangeLog::withoutMarkerNothingIsWritten()
{
    QTemporaryDir dir;
    Run run(dir.path() + '/');
    QVERIFY(!run.enabled);
    // A marker made during the run changes nothing.
    touch(dir.filePath("writelog.txt"));
    run.log.WriteLogLine("02", "Sendhex ", "10:00:00 000");
    QCOMPARE(run.lines.size(), 1);
    QVERIFY(!QFile::exists(run.fileName));
}

void TestExchangeLog::markerMustBeAFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("writelog.txt"));
    Run run(dir.path() + '/');
    QVERIFY(!run.enabled);
    run.log.WriteLogLine("02", "Sendhex ", "10:00:00 000");
    QVERIFY(!QFile::exists(run.fileName));
}

void TestExchangeLog::fileHoldsExactlyTheRunsLinesAfterEveryLine()
{
    QTemporaryDir dir;
    touch(dir.filePath("writelog.txt"));
    Run run(dir.path() + '/');
    QVERIFY(run.enabled);
    QVERIFY(!QFile::exists(run.fileName));       // no exchange, no file
    QFile::remove(dir.filePath("writelog.txt")); // removing the marker does not stop the log
    for (int i = 0; i < 5; ++i) {
        run.log.WriteLogLine(QString("0%1").arg(i), i % 2 ? "Recevhex " : "Sendhex ",
                             "10:00:00 00" + QString::number(i));
        QCOMPARE(fileBytes(run.fileName), expectedFile(run.lines));
    }
}

void TestExchangeLog::laterRunInTheSameMinuteReplacesTheFile()
{
    QTemporaryDir dir;
    touch(dir.filePath("writelog.txt"));
    Run first(dir.path() + '/');
    for (int i = 0; i < 3; ++i)
        first.log.WriteLogLine("02", "Sendhex ", "10:00:00 000");
    Run second(dir.path() + '/');
    QCOMPARE(second.fileName, first.fileName);
    second.log.WriteLogLine("06", "Recevhex ", "10:00:30 000");
    QCOMPARE(fileBytes(second.fileName), QByteArray("10:00:30 000;Recevhex ; 06;\r\n"));
}

void TestExchangeLog::failedSaveRaisesNamingTheFileAndALaterSaveRecovers()
{
    QTemporaryDir dir;
    touch(dir.filePath("writelog.txt"));
    Run run(dir.path() + '/');
    run.log.WriteLogLine("02", "Sendhex ", "10:00:00 000");
    // Root writes into read-only folders, so take the file's place with a folder instead.
    QVERIFY(QFile::remove(run.fileName));
    QVERIFY(QDir().mkdir(run.fileName));
    try {
        run.log.WriteLogLine("06", "Recevhex ", "10:00:00 030");
        QFAIL("the failed save was not raised");
    } catch (const LinkError& error) {
        QVERIFY2(error.text().contains(run.fileName), qPrintable(error.text()));
    }
    QCOMPARE(run.lines.size(), 2);
    QVERIFY(QDir().rmdir(run.fileName));
    run.log.WriteLogLine("AA", "Sendhex ", "10:00:01 000");
    QCOMPARE(fileBytes(run.fileName), expectedFile(run.lines));
    QCOMPARE(run.lines.size(), 3);
}

void TestExchangeLog::fileChangedBehindTheLogIsRewritten()
{
    QTemporaryDir dir;
    touch(dir.filePath("writelog.txt"));
    Run run(dir.path() + '/');
    run.log.WriteLogLine("02", "Sendhex ", "10:00:00 000");
    run.log.WriteLogLine("06", "Recevhex ", "10:00:00 030");
    {
        QFile f(run.fileName);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("someone else's text");
    }
    run.log.WriteLogLine("AA", "Sendhex ", "10:00:01 000");
    QCOMPARE(fileBytes(run.fileName), expectedFile(run.lines));
}

QTEST_GUILESS_MAIN(TestExchangeLog)
#include "tst_exchangelog.moc"
