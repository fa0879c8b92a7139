// SPDX-License-Identifier: GPL-3.0-or-later
// The session both front ends drive, with no front end around it: how it finds the writer, what a
// card's report and row hold, and what it does when the log, the record or the port fails.
#include "mastercard/writersession.h"
#include "tests/support/fakewriter.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Vorquell;

using namespace std::chrono_literals;

// Drives a real WriterSession over a pseudo-terminal that a FakeWriter answers, and checks what
// comes back, what reaches the writer and what lands on the disk. Each test builds its own Rig and
// FakeWriter, so no state passes from one test to the next. The usual path is to point systemPorts
// at the writer, choose a record, connect, call writeCard and then hand its report to recordCard.
// Failures are staged in between by swapping files for folders, silencing the writer or unplugging
// it, often from the writer's frameTaken signal.
Q_DECLARE_METATYPE(Vorquell::ConnectEnd)
Q_DECLARE_METATYPE(Vorquell::PortFault)

namespace {

// The record part of the default card with two stretches starred out: twelve stars for the six FF
// bytes and eight for the four password bytes. The other digits must match what the default
// configuration gives.
const QString MaskedRecord = QStringLiteral("0102000000************40002808AA********00");
// The first line of a record and of a card's journal. The comparisons are byte for byte, so the CR
// LF counts.
const QByteArray Header = "card,outcome,result,time,port,device,profile,record\r\n";

// Eight digits make a password the session accepts; the rejection test below shortens it to three.
CardConfiguration defaultConfiguration()
{
    CardConfiguration configuration;
    configuration.password = QStringLiteral("12345678");
    return configuration;
}

// A session in a program folder of its own, whose port numbers lead to `systemPorts`.
struct Rig
{
    explicit Rig(bool marker = false)
    {
        if (marker)
            writeFile(dir.filePath("writelog.txt"), {});
        session = std::make_unique<WriterSession>(dir.path() + '/', UserFolders{}, WaitLimits{20ms, 300ms});
        session->setPortMap([this] { return PortMap(dir.path() + '/', systemPorts); });
    }

    // Keeps rows in `record` and connects to `writer`; false when either fails.
    bool recordAndConnect(FakeWriter& writer, const QString& record)
    {
        systemPorts = {writer.slavePath()};
        session->useRecord(record);
        return session->checkRecord().ok() && session->open({1, {}}, {}).ok();
    }

    QStringList systemPorts;
    QTemporaryDir dir;
    std::unique_ptr<WriterSession> session;
};

} // namespace

class TestWriterSession : public QObject
{
    Q_OBJECT

private slots:
    void findsTheWriter_data();
    void findsTheWriter();
    void noWriterLeavesThePortClosedAndSaysWhy_data();
    void noWriterLeavesThePortClosedAndSaysWhy();
    void errorWhileASearchProbesEndsItAndLeavesThePortClosed();
    void cardAttemptCarriesItsFactsIntoItsRow();
    void rejectedInputIsNoAttemptAndGetsNoRow();
    void logFailingOnceTheFrameIsOutStillGetsTheRow();
    void recordThatFailsIsNotTrustedUntilAnotherIsChosen();
    void portLostWhileTheLineQuietsIsTheCardsOutcome();
    void cardIsOnTheDiskBeforeItsFrame();
    void cardWhoseFrameNeverWentOutLeavesNoJournal_data();
    void cardWhoseFrameNeverWentOutLeavesNoJournal();
    void recordReplacedBetweenCardsHoldsTheNextFrameBack();
    void lossBetweenCommandsIsToldOnceWithThePortClosed();
    void recordThatCannotKeepRowsIsNotTakenInTheOnesPlace();
};

void TestWriterSession::findsTheWriter_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("byPath");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QString>("portName");
    QTest::newRow("port 2") << 2 << false << 2 << "COM2";
    // The choice is cast because the column holds int. COM1 does not open, so the search has to
    // move on and answer 2.
    QTest::newRow("search past a missing port") << int(AutoPortChoice) << false << 2 << "COM2";
    // A device chosen by path has no COM name, and connect() answers 1 although the writer is
    // second in the list.
    QTest::newRow("device path") << 0 << true << 1 << "";
}

void TestWriterSession::findsTheWriter()
{
    QFETCH(int, number);
    QFETCH(bool, byPath);
    QFETCH(int, answered);
    QFETCH(QString, portName);
    Rig rig;
    FakeWriter writer;
    rig.systemPorts = {missingDevice("COM1"), writer.slavePath()};

    const PortChoice choice = byPath ? PortChoice{0, writer.slavePath()} : PortChoice{number, {}};
    const Result<int, ConnectFault> connected = rig.session->open(choice, [] { return false; });
    QVERIFY(connected.ok());
    QCOMPARE(*connected, answered);
    QCOMPARE(rig.session->portName(), portName);
    QCOMPARE(rig.session->devicePath(), writer.slavePath());
    QVERIFY(rig.session->isOpen());
    QCOMPARE(writer.probes, 1);
}

void TestWriterSession::noWriterLeavesThePortClosedAndSaysWhy_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<ConnectEnd>("end");
    QTest::addColumn<PortFault>("fault");
    QTest::newRow("port with nothing behind it")
        << 3 << false << ConnectEnd::NoWriter << PortFault::NoSuchPort;
    QTest::newRow("writer silent") << 1 << false << ConnectEnd::NoWriter << PortFault::NoAnswer;
    // The fault in this row is a filler; the test compares the reason only when the end is
    // NoWriter.
    QTest::newRow("search asked to stop")
        << int(AutoPortChoice) << true << ConnectEnd::Stopped << PortFault::Other; // no reason then
}

void TestWriterSession::noWriterLeavesThePortClosedAndSaysWhy()
{
    QFETCH(int, number);
    QFETCH(bool, stop);
    QFETCH(ConnectEnd, end);
    QFETCH(PortFault, fault);
    Rig rig;
    FakeWriter writer;
    writer.probeAnswer = {};
    rig.systemPorts = {writer.slavePath()};

    const Result<int, ConnectFault> connected = rig.session->open({number, {}}, [stop] { return stop; });
    QVERIFY(!connected.ok());
    QCOMPARE(connected.fault().end, end);
    if (end == ConnectEnd::NoWriter) {
        QCOMPARE(connected.fault().reason.fault, fault);
        QCOMPARE(connected.fault().reason.ports.size(), 1);
    }
    QVERIFY(!rig.session->isOpen());
    QCOMPARE(rig.session->portName(), QString());
}

// The log cannot be written while the first port that opened is probed: the search ends there
// with the log's error, and the port is not kept.
void TestWriterSession::errorWhileASearchProbesEndsItAndLeavesThePortClosed()
{
    Rig rig(true);
    FakeWriter first;
    FakeWriter second;
    rig.systemPorts = {first.slavePath(), second.slavePath()};
    // Root writes into read-only folders, so the folder moves away.
    const QString home = rig.dir.path();
    QVERIFY(QDir().rename(home, home + ".away"));
    const Result<int, ConnectFault> connected = rig.session->open({AutoPortChoice, {}}, {});
    QVERIFY(QDir().rename(home + ".away", home));

    QVERIFY(!connected.ok());
    QCOMPARE(connected.fault().end, ConnectEnd::Failed);
    QVERIFY(connected.fault().error);
    QCOMPARE(connected.fault().error->fault, LinkFault::LogNotWritten);
    QVERIFY(!rig.session->isOpen());
    QTest::qWait(50);
    QCOMPARE(second.probes, 0);
}

// The record is checked by its first row when nobody checked it before.
void TestWriterSession::cardAttemptCarriesItsFactsIntoItsRow()
{
    Rig rig;
    FakeWriter writer;
    writer.resultAnswer = {{0, QByteArray::fromHex("02FF000003")}};
    rig.systemPorts = {writer.slavePath()};
    const QString record = rig.dir.filePath("issued.csv");
    rig.session->useRecord(record);
    QVERIFY(rig.session->open({1, {}}, {}).ok());

    const Result<CardReport, WriteFault> card =
        rig.session->writeCard(defaultConfiguration(), 7, "Site A, gate 2");
    QVERIFY(card.ok());
    QCOMPARE(card->write.outcome, std::optional(CardOutcome::WriteFailed));
    QVERIFY(card->entry.has_value());
    const IssuanceEntry& entry = *card->entry;
    QCOMPARE(entry.card, 7);
    QCOMPARE(entry.outcome, CardOutcome::WriteFailed);
    QCOMPARE(entry.result, QString("FF"));
    QCOMPARE(entry.port, QString("COM1"));
    QCOMPARE(entry.device, writer.slavePath());
    QCOMPARE(entry.profile, QString("Site A, gate 2"));
    QCOMPARE(entry.maskedRecord, MaskedRecord);

    QVERIFY(rig.session->recordCard(*card).ok());
    QCOMPARE(readFile(record), Header + csvLine(entry.fieldTexts()));
}

void TestWriterSession::rejectedInputIsNoAttemptAndGetsNoRow()
{
    Rig rig;
    FakeWriter writer;
    const QString record = rig.dir.filePath("issued.csv");
    QVERIFY(rig.recordAndConnect(writer, record));
    CardConfiguration configuration = defaultConfiguration();
    configuration.password = QStringLiteral("123");

    const Result<CardReport, WriteFault> card = rig.session->writeCard(configuration, 1, {});
    // A rejection is a normal report, not a WriteFault, so callers must look at rejected() as well
    // as ok().
    QVERIFY(card.ok());
    QVERIFY(card->write.rejected());
    QVERIFY(!card->entry);
    // Recording a report without an entry succeeds and adds nothing, not even the header.
    QVERIFY(rig.session->recordCard(*card).ok());
    QCOMPARE(readFile(record), QByteArray());
    QCOMPARE(writer.probes, 1); // the connection's
}

// The writer may be writing the card once the frame is out: the write goes on, and the card
// gets its row with the outcome the writer gave.
void TestWriterSession::logFailingOnceTheFrameIsOutStillGetsTheRow()
{
    Rig rig(true);
    FakeWriter writer;
    writer.startAnswer = {{50, QByteArray::fromHex("02")}};
    const QString record = rig.dir.filePath("issued.csv");
    QVERIFY(rig.recordAndConnect(writer, record));
    const QString logFile = rig.session->LogFileName();
    connect(&writer, &FakeWriter::frameTaken, &writer, [logFile] {
        QFile::remove(logFile);
        QDir().mkdir(logFile);
    });

    const Result<CardReport, WriteFault> card = rig.session->writeCard(defaultConfiguration(), 1, {});
    QVERIFY(card.ok());
    QCOMPARE(card->write.outcome, std::optional(CardOutcome::Written));
    QVERIFY(card->write.logError);
    QCOMPARE(card->write.logError->fault, LinkFault::LogNotWritten);
    QCOMPARE(card->write.logError->path, logFile);
    QVERIFY(rig.session->recordCard(*card).ok());
    QVERIFY(readFile(record).startsWith(Header + "1,written,00,"));
}

void TestWriterSession::recordThatFailsIsNotTrustedUntilAnotherIsChosen()
{
    Rig rig;
    FakeWriter writer;
    rig.systemPorts = {writer.slavePath()};
    QVERIFY(rig.session->open({1, {}}, {}).ok());

    const QString folder = rig.dir.filePath("folder.csv");
    QVERIFY(QDir().mkdir(folder));
    rig.session->useRecord(folder);
    const Result<void, IssuanceFault> refused = rig.session->checkRecord();
    QVERIFY(!refused.ok());
    QCOMPARE(refused.fault().path, folder);
    QVERIFY(rig.session->recordFault().has_value());

    // Another record is trusted again; one that fails under a card's row is not.
    const QString record = rig.dir.filePath("issued.csv");
    rig.session->useRecord(record);
    QVERIFY(!rig.session->recordFault());
    QVERIFY(rig.session->checkRecord().ok());
    const Result<CardReport, WriteFault> card = rig.session->writeCard(defaultConfiguration(), 1, {});
    QVERIFY(card.ok());
    QVERIFY(QFile::remove(record));
    QVERIFY(QDir().mkdir(record));
    const Result<void, IssuanceFault> row = rig.session->recordCard(*card);
    QVERIFY(!row.ok());
    QCOMPARE(row.fault().path, record);
    QCOMPARE(row.fault().reason.kind, IssuanceRecordFaultKind::File);
    QCOMPARE(row.fault().reason.file.fault, FileFault::Directory);
    QVERIFY(rig.session->recordFault().has_value());
}

// The result stayed short and the writer went away while the line was quieting: the port, not
// the missing result, is what ended the card.
void TestWriterSession::portLostWhileTheLineQuietsIsTheCardsOutcome()
{
    Rig rig;
    FakeWriter writer;
    writer.resultAnswer = {{0, QByteArray::fromHex("02FF00")}};
    rig.systemPorts = {writer.slavePath()};
    QVERIFY(rig.session->open({1, {}}, {}).ok());
    // After the frame: the result's wait starts, then the quiet line's.
    int waitsAfterTheFrame = -1;
    connect(&writer, &FakeWriter::frameTaken, &writer, [&waitsAfterTheFrame] { waitsAfterTheFrame = 0; });
    connect(rig.session.get(), &WriterSession::busyChanged, &writer,
            [&writer, &waitsAfterTheFrame](bool waiting) {
                if (waiting && waitsAfterTheFrame >= 0 && ++waitsAfterTheFrame == 2)
                    QTimer::singleShot(10, &writer, [&writer] { writer.pty().unplug(); });
            });

    const Result<CardReport, WriteFault> card = rig.session->writeCard(defaultConfiguration(), 1, {});
    QVERIFY(card.ok());
    QCOMPARE(waitsAfterTheFrame, 2);
    QCOMPARE(card->write.outcome, std::optional(CardOutcome::PortLost));
    QCOMPARE(card->entry->outcome, CardOutcome::PortLost);
    QVERIFY(!rig.session->isOpen());
}

// The journal of the card is there, synced, when the frame reaches the writer, and gone with its row.
void TestWriterSession::cardIsOnTheDiskBeforeItsFrame()
{
    Rig rig;
    FakeWriter writer;
    const QString record = rig.dir.filePath("issued.csv");
    QVERIFY(rig.recordAndConnect(writer, record));
    QByteArray journalAtFrame;
    // Read inside the signal, the journal is seen as it stands while the writer has the frame and
    // has not finished the card.
    connect(&writer, &FakeWriter::frameTaken, &writer, [&] {
        const QStringList journals = issuanceJournals(record);
        // Anything but exactly one journal gives "none", which the failure message then shows.
        journalAtFrame = journals.size() == 1 ? readFile(journals.first()) : QByteArray("none");
    });

    const Result<CardReport, WriteFault> card = rig.session->writeCard(defaultConfiguration(), 5, "Site A");
    QVERIFY(card.ok());
    // Until the real outcome is known the row says interrupted with an empty result, so a crash at
    // this point leaves a truthful line.
    QVERIFY2(journalAtFrame.startsWith(Header + "5,interrupted,,"), journalAtFrame.constData());
    QVERIFY(journalAtFrame.endsWith(",COM1," + writer.slavePath().toUtf8() + ",Site A," +
                                    MaskedRecord.toUtf8() + "\r\n"));
    QVERIFY(rig.session->recordCard(*card).ok());
    QVERIFY(issuanceJournals(record).isEmpty());
    QCOMPARE(readFile(record), Header + csvLine(card->entry->fieldTexts()));
}

// The intent is written while the probe is out; a card that got no further leaves nothing for
// the next start to call interrupted.
void TestWriterSession::cardWhoseFrameNeverWentOutLeavesNoJournal_data()
{
    QTest::addColumn<QByteArray>("probeAnswer");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("row");
    QTest::newRow("silent writer") << QByteArray() << false << true;
    QTest::newRow("wrong answer") << QByteArray::fromHex("15") << false << true;
    // The writer stays silent here so that the probe's wait is still open when the program closes.
    // Closing is no outcome of the card, so there is no row.
    QTest::newRow("program closing") << QByteArray() << true << false;
}

void TestWriterSession::cardWhoseFrameNeverWentOutLeavesNoJournal()
{
    QFETCH(QByteArray, probeAnswer);
    QFETCH(bool, closing);
    QFETCH(bool, row);
    Rig rig;
    FakeWriter writer;
    const QString record = rig.dir.filePath("issued.csv");
    QVERIFY(rig.recordAndConnect(writer, record));
    writer.probeAnswer =
        probeAnswer.isEmpty() ? QList<FakeWriter::Piece>{} : QList<FakeWriter::Piece>{{0, probeAnswer}};
    if (closing)
        QTimer::singleShot(50, rig.session.get(), [&] { rig.session->abort(); });

    const Result<CardReport, WriteFault> card = rig.session->writeCard(defaultConfiguration(), 1, {});
    QVERIFY(card.ok());
    QVERIFY(writer.frames.isEmpty());
    QVERIFY(issuanceJournals(record).isEmpty());
    QCOMPARE(card->entry.has_value(), row);
    if (row) {
        QCOMPARE(card->entry->outcome, CardOutcome::ProbeFailed);
        QVERIFY(rig.session->recordCard(*card).ok());
        QCOMPARE(readFile(record), Header + csvLine(card->entry->fieldTexts()));
    }
    QVERIFY(issuanceJournals(record).isEmpty());
}

// A record that became a folder while the operator waited is refused before the next frame, with
// the fault the check at start gives.
void TestWriterSession::recordReplacedBetweenCardsHoldsTheNextFrameBack()
{
    Rig rig;
    FakeWriter writer;
    const QString record = rig.dir.filePath("issued.csv");
    QVERIFY(rig.recordAndConnect(writer, record));
    const Result<CardReport, WriteFault> first = rig.session->writeCard(defaultConfiguration(), 1, {});
    QVERIFY(first.ok());
    QVERIFY(rig.session->recordCard(*first).ok());
    QCOMPARE(writer.frames.size(), 1);

    QVERIFY(QFile::remove(record));
    QVERIFY(QDir().mkdir(record));
    const Result<CardReport, WriteFault> second = rig.session->writeCard(defaultConfiguration(), 2, {});
    // Here writeCard() itself fails, unlike a rejected or failed card, and the fault carries the
    // record's own fault with its path.
    QVERIFY(!second.ok());
    QVERIFY(second.fault().record.has_value());
    QCOMPARE(second.fault().record->path, record);
    QCOMPARE(second.fault().record->reason.kind, IssuanceRecordFaultKind::File);
    QCOMPARE(second.fault().record->reason.file.fault, FileFault::Directory);
    // Gives a frame sent by mistake time to arrive before the count is compared.
    QTest::qWait(100);
    QCOMPARE(writer.frames.size(), 1);
    QVERIFY(rig.session->recordFault().has_value());
}

// The writer goes away while nothing waits: the front end hears of it once, from the session.
void TestWriterSession::lossBetweenCommandsIsToldOnceWithThePortClosed()
{
    Rig rig;
    FakeWriter writer;
    rig.systemPorts = {writer.slavePath()};
    QVERIFY(rig.session->open({1, {}}, {}).ok());
    QList<LinkFault> lost;
    connect(rig.session.get(), &WriterSession::portLost, this,
            [&](const LinkProblem& loss) { lost.append(loss.fault); });
    QSignalSpy busy(rig.session.get(), &WriterSession::busyChanged);
    writer.pty().unplug();
    QTRY_COMPARE(lost.size(), 1);
    QTest::qWait(100);
    QCOMPARE(lost, QList<LinkFault>{LinkFault::HungUp});
    QVERIFY(!rig.session->isOpen());
    QVERIFY(!rig.session->isBusy());
    QVERIFY(busy.isEmpty());
}

// A record chosen during the run that cannot keep rows leaves the one in use trusted and in use.
void TestWriterSession::recordThatCannotKeepRowsIsNotTakenInTheOnesPlace()
{
    Rig rig;
    const QString record = rig.dir.filePath("issued.csv");
    rig.session->useRecord(record);
    QVERIFY(rig.session->checkRecord().ok());
    const QString folder = rig.dir.filePath("folder.csv");
    QVERIFY(QDir().mkdir(folder));

    const Result<void, IssuanceRecordFault> refused = rig.session->replaceRecord(folder);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.fault().file.fault, FileFault::Directory);
    QCOMPARE(rig.session->recordPath(), record);
    QVERIFY(!rig.session->recordFault());

    QVERIFY(rig.session->replaceRecord({}).ok());
    QVERIFY(rig.session->recordPath().isEmpty());
}

// Runs with a QCoreApplication, which gives the timers and the port an event loop but needs no
// display. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWriterSession)
#include "tst_writersession.moc"
