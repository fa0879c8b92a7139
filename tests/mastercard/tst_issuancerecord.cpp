// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/issuancerecord.h"
#include "system/testing/filenodes.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

using namespace Vorquell;

// The tests drive the issuance record, a CSV file that gets one row per card, and the journals
// kept beside it while a card is under way. Most tests open an IssuanceRecord on a path in a
// temporary folder, call beginCard, append or settle, then read the raw bytes back and split them
// with parseCsv. An interrupted run is imitated by destroying a record between beginCard and
// append, by planting a journal by hand, or by killing a helper process; recoverInterrupted on
// another or the same record must then add the right rows and clear the pending journals. The two
// metatype declarations let the fault enums travel through the QTest data columns.
Q_DECLARE_METATYPE(Vorquell::FileFault)
Q_DECLARE_METATYPE(Vorquell::IssuanceRecordFaultKind)

namespace {

// Compared byte for byte, CR LF included, so a changed field name or order in the record's header
// fails here. The journal tests also cut it to build damaged input.
const QByteArray Header = "card,outcome,result,time,port,device,profile,record\r\n";

// Gives a fixed entry in which just the card number and the profile vary, so two calls with the
// same arguments yield the same row text. The 47 ms and the 3600 s offset are there to show in the
// output: the time reads 2026-12-15T10:38:05.047+01:00, with the milliseconds padded to three
// digits.
IssuanceEntry entry(int card, const QString& profile = QStringLiteral("Site A"))
{
    IssuanceEntry e;
    e.card = card;
    e.outcome = CardOutcome::Written;
    e.result = QStringLiteral("00");
    e.time = QDateTime(QDate(2026, 12, 15), QTime(10, 38, 5, 47), Qt::OffsetFromUTC, 3600);
    e.port = QStringLiteral("COM3");
    e.device = QStringLiteral("/dev/ttyUSB0");
    e.profile = profile;
    e.maskedRecord = QStringLiteral("0102000000************40002808AA********00");
    return e;
}

// A file that can't be opened gives the same empty array as an empty file, so a comparison with
// QByteArray() holds for both.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits RFC 4180 text into rows of fields; a quoted field may hold commas, quotes and line ends.
QList<QStringList> parseCsv(const QByteArray& bytes)
{
    // Decoding comes before splitting, so the loop walks over characters and not over the bytes of
    // a multi-byte one.
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the extra step past the second
            // keeps it from closing the field: "a""b" yields a"b. This test must come before the
            // one for a closing quote.
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            // Cleared here and not at the next field's start, so two commas in a row give an empty
            // field and the number of fields stays right.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            // Outside quotes a row ends only at CR LF; a lone CR or LF falls through to the last
            // branch and becomes part of the field, which then shows up as a mismatch in the
            // comparison.
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text after the last CR LF is dropped, so the row counts in the tests count finished rows
    // only.
    return rows;
}

} // namespace

// QTest runs each private slot as a test, and a slot named with _data fills the table for the slot
// of the same name without it. Tests that touch the disk make their own QTemporaryDir, so they
// don't depend on the order they run in.
class TestIssuanceRecord : public QObject
{
    Q_OBJECT

private slots:
    void headerIsWrittenOnceAcrossRuns();
    void fieldsAreQuotedAsRfc4180Wants_data();
    void fieldsAreQuotedAsRfc4180Wants();
    void jsonCarriesTheSameFieldsWithNulls();
    void localTimeCarriesItsOffset();
    void onlyARegularFileIsAccepted_data();
    void onlyARegularFileIsAccepted();
    void twoProcessesAppendingAtOnceLoseNoRow();
    void eachRowGoesToTheFileNowAtThePath();
    void rowAfterALineWithoutItsEndStartsANewLine();
    void fileThatCannotKeepTheRecordIsRefusedAtStart_data();
    void fileThatCannotKeepTheRecordIsRefusedAtStart();
    void statusCountsRowsAndGivesTheLast();
    void journalHoldsTheCardOwnerOnlyUntilItsRowIsOnTheDisk();
    void rowLeftForTheNextCardKeepsItsJournalUntilSettled();
    void journalsLeftBehindBecomeOneInterruptedRowEach();
    void journalCutShortIsKeptAsideWithoutARow_data();
    void journalCutShortIsKeptAsideWithoutARow();
    void journalOfALiveWriterIsLeftToIt();
    void emptyJournalJustMadeIsLeftToItsWriter();
    void journalWhoseRowIsKeptGetsNoSecondRow_data();
    void journalWhoseRowIsKeptGetsNoSecondRow();
    void recordReplacedByAFolderRefusesTheNextCard();
    void killedWritersCardsAreRecoveredLiveOnesAreNot();
};

// A second record on the same path must find the header already there and add rows below it,
// leaving the earlier bytes as they were.
void TestIssuanceRecord::headerIsWrittenOnceAcrossRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    const QByteArray row1 = "1,written,00,2026-12-15T10:38:05.047+01:00,COM3,/dev/ttyUSB0,Site A,"
                            "0102000000************40002808AA********00\r\n";
    {
        // The inner scope destroys the first record before the second one opens the path, as two
        // runs of a program would.
        IssuanceRecord record;
        QVERIFY(record.open(path).ok());
        QVERIFY(record.append(entry(1)).ok());
        QCOMPARE(readAll(path), Header + row1);
        QVERIFY(record.append(entry(2)).ok());
    }
    IssuanceRecord again;
    QVERIFY(again.open(path).ok());
    QVERIFY(again.append(entry(3)).ok());
    const QList<QStringList> rows = parseCsv(readAll(path));
    // One header and three rows; a header written again by the second run would make it five.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), IssuanceEntry::fieldNames());
    QCOMPARE(rows.at(3).first(), QStringLiteral("3"));
    QVERIFY(readAll(path).startsWith(Header + row1));
}

// Each expected field carries the commas on both sides, so the match covers the whole field and a
// stray quote or space at its edge fails.
void TestIssuanceRecord::fieldsAreQuotedAsRfc4180Wants_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "Site A" << QByteArray(",Site A,");
    QTest::newRow("comma") << "Gate 1, north" << QByteArray(",\"Gate 1, north\",");
    QTest::newRow("quotes doubled") << "the \"red\" door" << QByteArray(",\"the \"\"red\"\" door\",");
    QTest::newRow("line feed") << "two\nlines" << QByteArray(",\"two\nlines\",");
    QTest::newRow("carriage return") << "a\r\nb" << QByteArray(",\"a\r\nb\",");
    QTest::newRow("UTF-8") << QString::fromUtf8("北门 1") << QString::fromUtf8(",北门 1,").toUtf8();
    QTest::newRow("empty") << "" << QByteArray(",,");
    // A spreadsheet takes these for formulas; the ' keeps them text.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\",\"a\")"
                             << QByteArray(",\"'=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\",");
    QTest::newRow("plus") << "+1+1" << QByteArray(",'+1+1,");
    QTest::newRow("minus") << "-2" << QByteArray(",'-2,");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray(",'@SUM(A1),");
    QTest::newRow("tab") << "\tx" << QByteArray(",'\tx,");
    // This needs both treatments: the apostrophe because of the leading character, and the quotes
    // because of the CR. The apostrophe goes inside the quotes, where a reader takes it as part of
    // the text.
    QTest::newRow("carriage return first") << "\rx" << QByteArray(",\"'\rx\",");
    // Only a sign at the start of a field gets the apostrophe; one further in leaves the field
    // unchanged.
    QTest::newRow("sign inside") << "a=b" << QByteArray(",a=b,");
}

// Each profile is appended twice, so the second append also has to cope with a file whose last row
// may hold quotes and line ends of its own.
void TestIssuanceRecord::fieldsAreQuotedAsRfc4180Wants()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, field);
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    QVERIFY(record.append(entry(1, profile)).ok());
    QVERIFY(record.append(entry(2, profile)).ok());

    const QByteArray bytes = readAll(path);
    // The fields before and after the profile anchor the match: with ",," for the empty profile
    // the bytes must read /dev/ttyUSB0,,0102.
    QVERIFY2(bytes.contains("/dev/ttyUSB0" + field + "0102"), bytes.constData());
    const QList<QStringList> rows = parseCsv(bytes);
    QCOMPARE(rows.size(), 3);
    for (int i = 1; i <= 2; ++i) {
        QCOMPARE(rows.at(i).size(), 8);
        // The apostrophe is real content in the file, so parsing doesn't remove it. It is expected
        // when the bytes show it right after the comma or the opening quote: ,'-2, reads back as
        // '-2, while a=b reads back unchanged.
        QCOMPARE(rows.at(i).at(6), field.contains(",'") || field.contains("\"'") ? "'" + profile : profile);
    }
}

// A cleared result and port must come out as null in JSON and as empty fields in CSV, with both
// forms made from the same entry.
void TestIssuanceRecord::jsonCarriesTheSameFieldsWithNulls()
{
    IssuanceEntry e = entry(2);
    e.outcome = CardOutcome::NoResult;
    e.result.clear();
    e.port.clear();
    const QByteArray json = e.toJsonLine();
    // The text is compared as bytes because QJsonObject sorts its keys, so the parsed object below
    // can't show whether the fields come in the header's order.
    QCOMPARE(json, QByteArray("{\"card\":2,\"outcome\":\"no-result\",\"result\":null,"
                              "\"time\":\"2026-12-15T10:38:05.047+01:00\",\"port\":null,"
                              "\"device\":\"/dev/ttyUSB0\",\"profile\":\"Site A\","
                              "\"record\":\"0102000000************40002808AA********00\"}"));
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QCOMPARE(object.keys().size(), IssuanceEntry::fieldNames().size());
    for (const QString& name : IssuanceEntry::fieldNames())
        QVERIFY2(object.contains(name), qPrintable(name));
    QVERIFY(object.value("result").isNull());
    QVERIFY(object.value("port").isNull());
    QCOMPARE(object.value("card").toInt(), 2);
    QCOMPARE(object.value("time").toString(), QStringLiteral("2026-12-15T10:38:05.047+01:00"));
    QCOMPARE(csvLine(e.fieldTexts()),
             QByteArray("2,no-result,,2026-12-15T10:38:05.047+01:00,,/dev/ttyUSB0,Site A,"
                        "0102000000************40002808AA********00\r\n"));
}

void TestIssuanceRecord::localTimeCarriesItsOffset()
{
    IssuanceEntry e = entry(1);
    // No offset is given, so this is local time and the text depends on the machine's zone. The
    // pattern therefore accepts Z or any signed hh:mm, but insists on the offset being there and
    // on .005 for 5 ms.
    e.time = QDateTime(QDate(2026, 7, 1), QTime(9, 0, 0, 5));
    static const QRegularExpression iso(QStringLiteral("^2026-07-01T09:00:00\\.005(Z|[+-]\\d\\d:\\d\\d)$"));
    QVERIFY2(iso.match(e.timeText()).hasMatch(), qPrintable(e.timeText()));
}

void TestIssuanceRecord::onlyARegularFileIsAccepted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FileFault>("fault");
    QTest::addColumn<QString>("error"); // the system's words, checked when given
    QTest::newRow("symbolic link to a file") << "symlink" << FileFault::SymbolicLink << QString();
    QTest::newRow("dangling symbolic link") << "dangling" << FileFault::SymbolicLink << QString();
    QTest::newRow("directory") << "directory" << FileFault::Directory << QString();
    QTest::newRow("FIFO without a reader") << "fifo" << FileFault::NotRegular << QString();
    QTest::newRow("missing folder") << "missing" << FileFault::Missing << "No such file or directory";
}

// Builds one kind of unsuitable path per data row, then checks the fault, that the record stays
// closed, and that nothing was written through a link.
void TestIssuanceRecord::onlyARegularFileIsAccepted()
{
    QFETCH(QString, kind);
    QFETCH(FileFault, fault);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    const QString target = dir.filePath("elsewhere.txt");
    QString open = path;
    if (kind == "symlink") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep\n");
        file.close();
        QVERIFY(QFile::link(target, path));
    } else if (kind == "dangling") {
        // The target is not created, so an open that followed the link would create it; the last
        // check of this test would see that.
        QVERIFY(QFile::link(target, path));
    } else if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir("issued.csv"));
    } else if (kind == "fifo") {
        // A plain write-only open of a FIFO blocks until a reader comes, so opening it that way
        // would hang this test instead of failing it.
        QVERIFY(makeFifo(path, 0600));
    } else {
        open = dir.filePath("no/such/folder/issued.csv");
    }
    IssuanceRecord record;
    const Result<void, IssuanceRecordFault> opened = record.open(open);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.fault().kind, IssuanceRecordFaultKind::File);
    QCOMPARE(opened.fault().file.fault, fault);
    if (!error.isEmpty())
        QCOMPARE(opened.fault().file.error.text(), error);
    QVERIFY(!record.isOpen());
    // A refused open must leave the record unusable, not half open on the rejected path.
    QVERIFY(!record.append(entry(1)).ok());
    if (kind == "symlink")
        QCOMPARE(readAll(target), QByteArray("keep\n"));
    // Only the symlink case makes the target itself; in the other cases its presence would mean
    // that open had created it.
    QVERIFY(!QFileInfo::exists(target) || kind == "symlink");
}

// Both writers are started before either is waited for, so their appends, and the creation of the
// file with its header, can overlap.
void TestIssuanceRecord::twoProcessesAppendingAtOnceLoseNoRow()
{
    constexpr int Rows = 400;
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    QProcess first, second;
    first.start(ISSUANCE_APPENDER_PATH, {path, "first", QString::number(Rows)});
    second.start(ISSUANCE_APPENDER_PATH, {path, "second", QString::number(Rows)});
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    const QList<QStringList> rows = parseCsv(readAll(path));
    // 1 + 2 * 400 = 801: a header from each process would give 802, and a lost row 800.
    QCOMPARE(rows.size(), 1 + 2 * Rows);
    QCOMPARE(rows.first(), IssuanceEntry::fieldNames());
    QSet<QString> seen;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).size(), 8);
        // Card numbers repeat between the two writers, so the key joins the profile with the card.
        // A row written twice in place of another would keep the count of rows but leave fewer
        // than 800 keys.
        seen.insert(rows.at(i).at(6) + '#' + rows.at(i).at(0));
    }
    QCOMPARE(seen.size(), 2 * Rows);
    QVERIFY(seen.contains("first, line \"A\"#1") &&
            seen.contains("second, line \"A\"#" + QString::number(Rows)));
}

// The record must look up its path anew for each row; one that kept its first file open would go
// on writing to the file that was moved away.
void TestIssuanceRecord::eachRowGoesToTheFileNowAtThePath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    QVERIFY(record.append(entry(1)).ok());
    // An editor's save or a log rotation: the old file moves away, a new one takes its name.
    QVERIFY(QFile::rename(path, dir.filePath("issued.csv.1")));
    QVERIFY(record.append(entry(2)).ok());
    // Row 2 goes away with this file. The empty one that follows stands for a file some other
    // program made, and append must give it a header before row 3.
    QVERIFY(QFile::remove(path));
    QFile empty(path);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(record.append(entry(3)).ok());

    QCOMPARE(parseCsv(readAll(dir.filePath("issued.csv.1"))).size(), 2);
    const QList<QStringList> rows = parseCsv(readAll(path));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), IssuanceEntry::fieldNames());
    QCOMPARE(rows.at(1).first(), QStringLiteral("3"));
}

// The file ends in the middle of a row, as a write cut off would leave it. Appending straight on
// would join the new row to "Si", so the cut row must be ended first: it stays as a row of seven
// fields, and the new one has its full eight.
void TestIssuanceRecord::rowAfterALineWithoutItsEndStartsANewLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Header + "1,written,00,2026-12-15T10:38:05.047+01:00,COM3,/dev/ttyUSB0,Si");
    file.close();
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    QVERIFY(record.append(entry(2)).ok());
    const QList<QStringList> rows = parseCsv(readAll(path));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2).size(), 8);
    QCOMPARE(rows.at(2).first(), QStringLiteral("2"));
}

void TestIssuanceRecord::fileThatCannotKeepTheRecordIsRefusedAtStart_data()
{
    QTest::addColumn<QString>("path"); // "%1" stands for a fresh folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<IssuanceRecordFaultKind>("fault");
    QTest::newRow("a file of /proc") << "/proc/self/status" << QByteArray()
                                     << IssuanceRecordFaultKind::KernelFile;
    QTest::newRow("a file of /sys") << "/sys/kernel/uevent_seqnum" << QByteArray()
                                    << IssuanceRecordFaultKind::KernelFile;
    QTest::newRow("another table") << "%1/issued.csv" << QByteArray("name,amount\r\n")
                                   << IssuanceRecordFaultKind::ForeignHeader;
    // The first ten bytes are "card,outco", the start of the right header, but a partial match
    // must count as a foreign file and not be completed.
    QTest::newRow("a header cut short")
        << "%1/issued.csv" << Header.left(10) << IssuanceRecordFaultKind::ForeignHeader;
}

// The check without opening and the open itself must give the same fault, and neither may alter
// the file's content.
void TestIssuanceRecord::fileThatCannotKeepTheRecordIsRefusedAtStart()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(IssuanceRecordFaultKind, fault);
    QTemporaryDir dir;
    // The /proc and /sys paths have no %1, so arg() returns them unchanged, with just a warning in
    // the log.
    path = path.arg(dir.path());
    if (!content.isEmpty()) {
        // The file is closed, and its buffer flushed, at the end of this block; without that the
        // check below might see an empty file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const Result<void, IssuanceRecordFault> checked = checkIssuanceRecord(path);
    QVERIFY(!checked.ok());
    QCOMPARE(checked.fault().kind, fault);
    IssuanceRecord record;
    const Result<void, IssuanceRecordFault> opened = record.open(path);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.fault().kind, fault);
    const Result<void, IssuanceRecordFault> row = record.append(entry(1));
    QVERIFY(!row.ok());
    // After a refused open, append reports that the record is not open, not the reason for the
    // earlier refusal.
    QCOMPARE(row.fault().kind, IssuanceRecordFaultKind::NotOpen);
    if (!content.isEmpty())
        QCOMPARE(readAll(path), content);
}

// A path with no file is a good result with exists unset, not a fault; a file with another header
// is a fault.
void TestIssuanceRecord::statusCountsRowsAndGivesTheLast()
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    Result<IssuanceRecordStatus, IssuanceRecordFault> status = readIssuanceRecordStatus(path);
    QVERIFY(status.ok());
    QVERIFY(!status->exists);

    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    // A profile name whose quotes, comma and line end a naive count would take for more rows.
    const QString tricky = QStringLiteral("North, \"gate\"\r\nsecond line");
    QVERIFY(record.append(entry(1, tricky)).ok());
    QVERIFY(record.append(entry(2, tricky)).ok());
    status = readIssuanceRecordStatus(path);
    QVERIFY(status.ok());
    // The header isn't counted. Counting line ends would give 5 here, as each of the two rows
    // holds one CR LF of its own.
    QCOMPARE(status->rows, 2);
    QCOMPARE(status->lastRow, entry(2, tricky).fieldTexts());

    // Another program's file is said to be one.
    QFile foreign(dir.filePath("foreign.csv"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("name,amount\r\n");
    foreign.close();
    status = readIssuanceRecordStatus(foreign.fileName());
    QVERIFY(!status.ok());
    QCOMPARE(status.fault().kind, IssuanceRecordFaultKind::ForeignHeader);
}

// Follows one card through beginCard and append: the journal appears first, and goes once the row
// is in the record.
void TestIssuanceRecord::journalHoldsTheCardOwnerOnlyUntilItsRowIsOnTheDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());

    QVERIFY(record.beginCard(entry(4)).ok());
    const QString journal = record.journalPath();
    QCOMPARE(issuanceJournals(path), QStringList{journal});
    // The process id in the name shows whose journal it is; the part after it is left open here.
    QVERIFY(
        journal.startsWith(path + ".pending." + QString::number(QCoreApplication::applicationPid()) + '.'));
    // A journal is a small table in the record's own format, header and one row, so the same CSV
    // text can be compared.
    QCOMPARE(readAll(journal), Header + csvLine(entry(4).fieldTexts()));
    const Result<OpenedFile, FileError> opened = openRegularFile(journal, {});
    QVERIFY(opened.ok());
    QVERIFY(!opened->status.openToOthers);
    QCOMPARE(opened->status.othersAccess, QStringLiteral("mode 0600"));
    // beginCard leaves the record without any row or header; these come with append.
    QCOMPARE(readAll(path), QByteArray());

    QVERIFY(record.append(entry(4)).ok());
    QCOMPARE(readAll(path), Header + csvLine(entry(4).fieldTexts()));
    QVERIFY(!QFile::exists(journal));
    QVERIFY(record.journalPath().isEmpty());
}

// A batch leaves a row's sync to its next card: the row is in the file at once, the card's
// journal stays until the sync, and whatever comes next (a card, settle, the end) settles it.
void TestIssuanceRecord::rowLeftForTheNextCardKeepsItsJournalUntilSettled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    {
        IssuanceRecord record;
        QVERIFY(record.open(path).ok());
        QVERIFY(record.beginCard(entry(1)).ok());
        const QString first = record.journalPath();
        QVERIFY(record.append(entry(1), RowSync::WithNextCard).ok());
        QCOMPARE(readAll(path), Header + csvLine(entry(1).fieldTexts()));
        QCOMPARE(issuanceJournals(path), QStringList{first});

        // Starting the second card settles the first, so the only journal left is the new card's.
        QVERIFY(record.beginCard(entry(2)).ok());
        QCOMPARE(issuanceJournals(path), QStringList{record.journalPath()});
        QVERIFY(record.append(entry(2), RowSync::WithNextCard).ok());
        QVERIFY(record.settle().ok());
        QVERIFY(issuanceJournals(path).isEmpty());

        QVERIFY(record.beginCard(entry(3)).ok());
        QVERIFY(record.append(entry(3), RowSync::WithNextCard).ok());
        // Nothing has settled the third card yet. The end of this scope destroys the record, which
        // must do it, as the check just after the block shows.
        QCOMPARE(issuanceJournals(path).size(), 1);
    }
    QVERIFY(issuanceJournals(path).isEmpty());
    QCOMPARE(parseCsv(readAll(path)).size(), 4);

    // A program killed before the sync leaves the row and the journal: one row, not two.
    IssuanceRecord again;
    QVERIFY(again.open(path).ok());
    const Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = again.recoverInterrupted();
    QVERIFY(recovered.ok());
    QVERIFY(recovered->isEmpty());
}

// Two journals are left without rows; recovery must turn each into one row, return the same
// entries, and find nothing on a second pass.
void TestIssuanceRecord::journalsLeftBehindBecomeOneInterruptedRowEach()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceEntry quoted = entry(7, QStringLiteral("North, \"gate\""));
    // The offset of -05:00 with the same clock time puts this entry six hours after the other one
    // (15:38 against 09:38 UTC), and checks that a negative offset and a quoted profile survive
    // the way through the journal.
    quoted.time = QDateTime(QDate(2026, 12, 15), QTime(10, 38, 5, 47), Qt::OffsetFromUTC, -5 * 3600);
    IssuanceEntry other = entry(2, QStringLiteral("Site B"));
    {
        // Killed after the frame went out: the journal is there, unlocked, the row never came.
        IssuanceRecord killed;
        IssuanceRecord alsoKilled;
        QVERIFY(killed.open(path).ok() && alsoKilled.open(path).ok());
        // This card has its row and no journal, so recovery must leave it alone.
        QVERIFY(killed.append(entry(6)).ok());
        QVERIFY(killed.beginCard(quoted).ok());
        QVERIFY(alsoKilled.beginCard(other).ok());
    }
    QCOMPARE(issuanceJournals(path).size(), 2);

    IssuanceRecord next;
    QVERIFY(next.open(path).ok());
    const Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = next.recoverInterrupted();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered->size(), 2);
    IssuanceEntry first = other;
    IssuanceEntry second = quoted;
    // A recovered entry keeps what the journal said, apart from the outcome, which becomes
    // interrupted, and the result, which is unknown and so empty.
    for (IssuanceEntry* e : {&first, &second}) {
        e->outcome = CardOutcome::Interrupted;
        e->result.clear();
    }
    // Both began at the same moment as written; the order of times decides nothing here.
    QSet<QStringList> got{recovered->at(0).fieldTexts(), recovered->at(1).fieldTexts()};
    QCOMPARE(got, (QSet<QStringList>{first.fieldTexts(), second.fieldTexts()}));
    const QList<QStringList> rows = parseCsv(readAll(path));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(1), entry(6).fieldTexts());
    QCOMPARE((QSet<QStringList>{rows.at(2), rows.at(3)}), got);
    QVERIFY(issuanceJournals(path).isEmpty());

    // The second recovery must not change a byte: with the journals gone there is nothing left to
    // turn into rows.
    const QByteArray once = readAll(path);
    IssuanceRecord after;
    QVERIFY(after.open(path).ok());
    const Result<QList<IssuanceEntry>, IssuanceRecordFault> again = after.recoverInterrupted();
    QVERIFY(again.ok());
    QVERIFY(again->isEmpty());
    QCOMPARE(readAll(path), once);
}

void TestIssuanceRecord::journalCutShortIsKeptAsideWithoutARow_data()
{
    // Cut short, it was never synced, so its frame never went out; too large, it is not one of
    // this program's.
    const QByteArray row = csvLine(entry(3).fieldTexts());
    QTest::addColumn<QByteArray>("journal");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("half a header") << Header.left(10);
    QTest::newRow("header only") << Header;
    QTest::newRow("row without its end") << Header + row.chopped(2);
    // Twenty bytes of the row are "3,written,00,2026-12", so the line is properly ended but has
    // four fields in place of eight.
    QTest::newRow("row cut mid-field") << Header + row.left(20) + "\r\n";
    QTest::newRow("not a card number") << Header + "x" + row.mid(1);
    // The journal starts with a valid header and row, so reading only that much and accepting it
    // would wrongly add a row for card 3.
    QTest::newRow("larger than a journal can be") << Header + row + QByteArray(70 * 1024, 'x') + "\r\n";
}

// Plants one damaged journal beside a record that already has a row, and checks that recovery adds
// nothing to the record and reports the file as set aside.
void TestIssuanceRecord::journalCutShortIsKeptAsideWithoutARow()
{
    QFETCH(QByteArray, journal);
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    QVERIFY(record.append(entry(2)).ok());
    const QByteArray before = readAll(path);
    QFile left(path + ".pending.1.0000abcd");
    QVERIFY(left.open(QIODevice::WriteOnly));
    QCOMPARE(left.write(journal), journal.size());
    // The empty case depends on this: an empty journal that has only just been made is left for
    // its writer, so it must look older to be taken up.
    QVERIFY(left.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    left.close();

    const Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = record.recoverInterrupted();
    QVERIFY(recovered.ok());
    QVERIFY(recovered->isEmpty());
    QCOMPARE(readAll(path), before);
    QVERIFY(issuanceJournals(path).isEmpty());
    // What it holds is kept for a person to judge, under a name no recovery takes up again; an
    // empty one holds nothing.
    if (journal.isEmpty()) {
        QVERIFY(record.setAside().isEmpty());
        QVERIFY(!left.exists());
    } else {
        QCOMPARE(record.setAside().size(), 1);
        QCOMPARE(record.setAside().first().journal, left.fileName());
        // Only the middle of the name changes, from pending to unusable; the rest is kept, so the
        // file can still be matched to the journal it was.
        QCOMPARE(record.setAside().first().keptAs, path + ".unusable.1.0000abcd");
        QCOMPARE(readAll(path + ".unusable.1.0000abcd"), journal);
    }
}

// Both records live in one process, so telling a journal in use from an abandoned one can't rest
// on the process id: recovery by the second must skip the first's journal, and its own too.
void TestIssuanceRecord::journalOfALiveWriterIsLeftToIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord unopened;
    QCOMPARE(unopened.beginCard(entry(1)).fault().kind, IssuanceRecordFaultKind::NotOpen);

    IssuanceRecord first;
    IssuanceRecord second;
    QVERIFY(first.open(path).ok() && second.open(path).ok());
    QVERIFY(first.beginCard(entry(1)).ok());
    const QByteArray journal = readAll(first.journalPath());

    QVERIFY(second.beginCard(entry(2)).ok());
    QVERIFY(second.journalPath() != first.journalPath());
    const Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = second.recoverInterrupted();
    QVERIFY(recovered.ok());
    QVERIFY(recovered->isEmpty());
    QVERIFY(second.append(entry(2)).ok());
    QCOMPARE(readAll(first.journalPath()), journal);

    QVERIFY(first.append(entry(1)).ok());
    QVERIFY(issuanceJournals(path).isEmpty());
    QCOMPARE(parseCsv(readAll(path)).size(), 3);
}

// A writer's journal is empty and unlocked for a moment after it is made; a recovering program
// that locked another file put at the record's path meanwhile is not kept out by the record's
// lock, and must not take it for one left behind.
void TestIssuanceRecord::emptyJournalJustMadeIsLeftToItsWriter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    // The file stays open but unlocked and empty, which is the state a writer's journal passes
    // through.
    QFile made(path + ".pending.1.0000abcd");
    QVERIFY(made.open(QIODevice::WriteOnly));

    Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = record.recoverInterrupted();
    QVERIFY(recovered.ok());
    QVERIFY(recovered->isEmpty());
    QCOMPARE(issuanceJournals(path), QStringList{made.fileName()});

    // Still empty a while later: its writer died before it wrote a byte.
    QVERIFY(made.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    recovered = record.recoverInterrupted();
    QVERIFY(recovered.ok());
    QVERIFY(recovered->isEmpty());
    QVERIFY(issuanceJournals(path).isEmpty());
    QCOMPARE(readAll(path), QByteArray());
}

// A row counts as the journal's own when card and device match and its time is not before the
// intent's. With the intent at 10:38:05.047, a row 2 s later on the same device settles it, while
// one 60 s earlier belongs to another run and the card still needs its interrupted row.
void TestIssuanceRecord::journalWhoseRowIsKeptGetsNoSecondRow_data()
{
    QTest::addColumn<int>("rowCard");
    QTest::addColumn<int>("rowSecondsAfter"); // the row's time against the intent's
    QTest::addColumn<QString>("rowDevice");
    QTest::addColumn<bool>("interrupted");

    QTest::newRow("its own row: killed before the journal went") << 6 << 2 << "/dev/ttyUSB0" << false;
    QTest::newRow("its own interrupted row: recovery killed before the journal went")
        << 6 << 0 << "/dev/ttyUSB0" << false;
    QTest::newRow("the same number of an earlier run") << 6 << -60 << "/dev/ttyUSB0" << true;
    QTest::newRow("the same number on another writer") << 6 << 2 << "/dev/ttyUSB1" << true;
    QTest::newRow("another card") << 5 << 2 << "/dev/ttyUSB0" << true;
}

// A writer killed between its card's row and its journal's removal leaves both: the card has its
// row already, and an interrupted one as well would be a second.
void TestIssuanceRecord::journalWhoseRowIsKeptGetsNoSecondRow()
{
    QFETCH(int, rowCard);
    QFETCH(int, rowSecondsAfter);
    QFETCH(QString, rowDevice);
    QFETCH(bool, interrupted);
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceEntry intent = entry(6);
    intent.outcome = CardOutcome::Interrupted;
    intent.result.clear();
    IssuanceEntry row = entry(rowCard);
    row.time = intent.time.addSecs(rowSecondsAfter);
    row.device = rowDevice;
    // With no time between them, the row is the interrupted one an earlier recovery wrote, so it
    // must equal the intent in outcome and result as well.
    if (rowSecondsAfter == 0)
        row = intent;
    {
        IssuanceRecord killed;
        IssuanceRecord other;
        QVERIFY(killed.open(path).ok() && other.open(path).ok());
        QVERIFY(killed.beginCard(intent).ok());
        // Appending through the other record leaves the first one's journal in place; its own
        // append would have removed it.
        QVERIFY(other.append(row).ok()); // as the killed one would have, its journal still there
    }

    IssuanceRecord next;
    QVERIFY(next.open(path).ok());
    const Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = next.recoverInterrupted();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered->size(), interrupted ? 1 : 0);
    const QList<QStringList> rows = parseCsv(readAll(path));
    // The header and the planted row make two; a third is there only when the journal's card still
    // needed one.
    QCOMPARE(rows.size(), interrupted ? 3 : 2);
    QCOMPARE(rows.at(1), row.fieldTexts());
    if (interrupted)
        QCOMPARE(rows.at(2), intent.fieldTexts());
    QVERIFY(issuanceJournals(path).isEmpty());
}

// The record is opened and used once before its path turns into a folder, so beginCard must check
// the path again for each card. Refusing there stops the caller before the card is begun, and must
// leave no journal that a later recovery would turn into a row.
void TestIssuanceRecord::recordReplacedByAFolderRefusesTheNextCard()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    IssuanceRecord record;
    QVERIFY(record.open(path).ok());
    QVERIFY(record.beginCard(entry(1)).ok());
    QVERIFY(record.append(entry(1)).ok());
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(dir.path()).mkdir("issued.csv"));

    const Result<void, IssuanceRecordFault> refused = record.beginCard(entry(2));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.fault().kind, IssuanceRecordFaultKind::File);
    QCOMPARE(refused.fault().file.fault, FileFault::Directory);
    QVERIFY(issuanceJournals(path).isEmpty());
}

void TestIssuanceRecord::killedWritersCardsAreRecoveredLiveOnesAreNot()
{
    // Two real writers each hold a card on the writer; one is killed.
    QTemporaryDir dir;
    const QString path = dir.filePath("issued.csv");
    QProcess killed, live;
    for (QProcess* writer : {&killed, &live}) {
        writer->start(ISSUANCE_APPENDER_PATH, {path, writer == &killed ? "killed" : "live", "3", "hold"});
        // Waiting for the "holding" line makes sure both writers have reached their open card
        // before recovery looks for journals.
        QVERIFY(writer->waitForReadyRead(10000));
        QCOMPARE(writer->readLine(), QByteArray("holding\n"));
    }
    IssuanceRecord next;
    QVERIFY(next.open(path).ok());
    Result<QList<IssuanceEntry>, IssuanceRecordFault> recovered = next.recoverInterrupted();
    QVERIFY(recovered.ok());
    QVERIFY(recovered->isEmpty());

    ::kill(pid_t(killed.processId()), SIGKILL);
    // Recovery must not start before the process is gone, or its lock could still be held and its
    // journal passed over.
    QVERIFY(killed.waitForFinished(5000));
    recovered = next.recoverInterrupted();
    QVERIFY(recovered.ok());
    QCOMPARE(recovered->size(), 1);
    QCOMPARE(recovered->at(0).profile, QStringLiteral("killed, line \"A\""));
    QCOMPARE(recovered->at(0).card, 3);
    // The journal still there is the live writer's; recovering the killed one's card must not
    // touch it.
    QCOMPARE(issuanceJournals(path).size(), 1);

    live.closeWriteChannel(); // its card's outcome comes: the row, and the journal goes
    QVERIFY(live.waitForFinished(5000));
    QCOMPARE(live.exitCode(), 0);
    QVERIFY(issuanceJournals(path).isEmpty());
    const QList<QStringList> rows = parseCsv(readAll(path));
    QCOMPARE(rows.size(), 1 + 2 + 1 + 3); // the header, the killed one's two, its card, the live one's three
    // The live writer's third card ends with an ordinary row, so the killed one's card is the only
    // interrupted one.
    QCOMPARE(std::count_if(rows.cbegin(), rows.cend(),
                           [](const QStringList& row) { return row.at(1) == QStringLiteral("interrupted"); }),
             1);
}

// Sets up a QCoreApplication, so the tests run without a display. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestIssuanceRecord)
#include "tst_issuancerecord.moc"
