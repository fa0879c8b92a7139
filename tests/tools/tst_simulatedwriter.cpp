// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configframe.h"
#include "system/testing/childprocess.h"
#include "system/testing/descriptors.h"
#include "tests/support/ptypair.h"
#include "tools/simulatedwriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <tuple>

using namespace Vorquell;

using namespace std::chrono_literals;

// Exercises a simulated card writer at two levels: as an object on the slave end of a
// pseudo-terminal, and as the built executable reached through a serial port and a symbolic link.
// In both cases the test plays the sending program: a probe is answered at once, a frame brings
// back a start byte, and the acknowledgement that follows brings the result reply. The tests
// compare the bytes that arrive, the lines the writer reports and, for paced or delayed answers,
// the time taken. Each test builds its own writer or process, so none depends on what another left
// behind.
Q_DECLARE_METATYPE(WriterBehaviour)

namespace {

// Mode1, key A1B2C3D4E5F6, password 13572468: neither may ever show in what the writer prints.
const QByteArray Record = QByteArray::fromHex("FE04051501A1B2C3D4E5F6620128085A1357246801");
// Built from Record, so it must stay below it: constants in one file are initialised in order. The
// tests rely on its layout of 26 bytes: command at offset 1, length at 2, the 21 bytes of Record
// from 3, checksum at 24, end byte at 25.
const QByteArray Frame = BuildConfigFrame(Record).bytes;
// The same value has two roles: sent to the writer it is a probe, and received after a frame it is
// the start byte.
const QByteArray ProbeByte(1, '\x02');
const QByteArray AckByte(1, '\x06');
// The second byte is the result and the fourth the XOR of the three before it: 02 ^ 00 ^ 20 = 22
// here, and 02 ^ FF ^ 20 = DD for Failed.
const QByteArray Written = QByteArray::fromHex("0200202203");
const QByteArray Failed = QByteArray::fromHex("02FF20DD03");

// Takes its own copy, so the shared Frame stays intact. The byte is replaced, not inserted, so the
// length stays at 26 and later offsets still fit.
QByteArray withByte(QByteArray bytes, int offset, quint8 value)
{
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

// The writer under test on the slave end of a pseudo-terminal; the test plays the program on
// the master end.
class WriterRig
{
public:
    explicit WriterRig(const WriterBehaviour& behaviour = {})
    {
        m_terminal = openTerminal(pty.slavePath());
        writer = std::make_unique<SimulatedWriter>(m_terminal, behaviour);
        QObject::connect(writer.get(), &SimulatedWriter::event,
                         [this](const QString& line) { lines << line; });
    }
    ~WriterRig()
    {
        writer.reset();
        m_terminal.close();
    }

    bool ready() const { return pty.isValid() && m_terminal.isValid(); }

    // Sends like the program and gives back what arrived once `count` bytes are in, or at the
    // time limit.
    QByteArray exchange(const QByteArray& bytes, int count, int timeoutMs = 1000)
    {
        // Clears before writing, so that bytes left from an earlier step cannot count towards this
        // answer.
        pty.clearReceived();
        pty.write(bytes);
        return waitFor(count, timeoutMs);
    }

    // Counts from the last clearing, not from this call, so it can be used to wait for the rest of
    // an answer that has begun. It may return more than `count` bytes, and an exact comparison
    // then shows the surplus. Waiting through qWaitFor keeps the event loop running, which a plain
    // sleep would not.
    QByteArray waitFor(int count, int timeoutMs = 1000)
    {
        // The caller compares what came, so running out of time needs no verdict here.
        const bool complete =
            QTest::qWaitFor([this, count] { return pty.received().size() >= count; }, timeoutMs);
        Q_UNUSED(complete);
        return pty.received();
    }

    // What arrives in `ms` when nothing should.
    QByteArray quietFor(int ms)
    {
        // Looks only at what comes from now on. Surplus bytes that came together with an expected
        // answer have to be caught by the comparison of that answer.
        pty.clearReceived();
        QTest::qWait(ms);
        return pty.received();
    }

    // The key and password of Record, in any spelling, in anything the writer printed.
    bool leaksSecrets() const
    {
        const QString all = lines.join('\n');
        // The spaced spellings hold just the first three bytes of each secret, so a partial hex
        // dump counts as a leak too. The case is ignored because hex may be printed either way.
        for (const char* secret : {"A1B2C3D4E5F6", "A1 B2 C3", "13572468", "13 57 24"}) {
            if (all.contains(QLatin1String(secret), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    // Looks for the text within single lines, so a text that runs over two reported lines is never
    // found.
    bool told(const QString& text) const
    {
        for (const QString& line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    PtyPair pty;
    std::unique_ptr<SimulatedWriter> writer;
    QStringList lines;

private:
    FileHandle m_terminal;
};

// Starts from the default behaviour and lets the caller change it, so a test names only the
// settings that matter to it.
WriterBehaviour behaviour(const std::function<void(WriterBehaviour&)>& change)
{
    WriterBehaviour b;
    change(b);
    return b;
}

} // namespace

// Qt Test runs the slots in the order declared here and calls a slot's _data partner first to get
// its rows. The tests whose names begin with "executable" start the built program; the others use
// a WriterRig within the test process.
class TestSimulatedWriter : public QObject
{
    Q_OBJECT

private slots:
    void normalWrite();
    void badFramesFail_data();
    void badFramesFail();
    void answersAsConfigured_data();
    void answersAsConfigured();
    void silentWriterAnswersNothing();
    void startByteComesLate();
    void splitReplyComesInTwoPieces();
    void frameSplitAcrossWrites();
    void stalledFrameIsDropped();
    void missingAcknowledgementAbandonsTheWrite();
    void probeInsteadOfAcknowledgementIsAnswered();
    void pacedLineTakesTheWireTimeBothWays_data();
    void pacedLineTakesTheWireTimeBothWays();
    void pacedReplyLeavesByteByByte();
    void behaviourChangesBetweenWrites();
    void cardWrittenFollowsTheWholeReplyOfAWrittenCard_data();
    void cardWrittenFollowsTheWholeReplyOfAWrittenCard();
    void executableOverSerialPort();
    void executablePacesAtTheGivenBaud();
    void executableRejectsBadOptions_data();
    void executableRejectsBadOptions();
    void executableLeavesRegularFileAlone_data();
    void executableLeavesRegularFileAlone();
    void executableRemovesItsLinkOnEveryStopSignal_data();
    void executableRemovesItsLinkOnEveryStopSignal();
    void executableReplacesLinkToExistingDeviceOnlyWithForce();
    void executableTellsTheReaderOutputAfterEachCard();
};

// Waits for each answer before sending the next piece, which is what makes the state checks
// meaningful: AwaitingAck once the start byte is out, Idle again after the reply. The 150 ms of
// silence shows that the reply ends after five bytes.
void TestSimulatedWriter::normalWrite()
{
    WriterRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(ProbeByte, 1), AckByte);
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.writer->state(), SimulatedWriter::State::AwaitingAck);
    QCOMPARE(rig.exchange(AckByte, 5), Written);
    QCOMPARE(rig.quietFor(150), QByteArray());
    QCOMPARE(rig.writer->state(), SimulatedWriter::State::Idle);

    QVERIFY(rig.told("probe 02 answered 06"));
    QVERIFY(rig.told("frame ok"));
    QVERIFY(rig.told("  output format: Wiegand 34"));
    QVERIFY(rig.told("  password: in force"));
    QVERIFY(rig.told("reply sent: 02 00 20 22 03 (result 00, card written)"));
    QVERIFY(!rig.leaksSecrets());

    // And again: nothing of the first write lingers.
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.exchange(AckByte, 5), Written);
}

void TestSimulatedWriter::badFramesFail_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("baud");

    // Each case gives the reason the writer must report, with the value found and the one
    // expected, so a frame refused for a different reason fails the test.
    const QList<std::tuple<const char*, QByteArray, QString>> cases = {
        {"bad checksum", withByte(Frame, 24, 0x00), "checksum 0x00, expected 0x73"},
        {"wrong length byte", withByte(Frame, 2, 0x14), "length byte 0x14, expected 0x15"},
        // The tail after the broken command holds 0x02 and 0x06, which must not pass for a
        // probe or an acknowledgement.
        {"wrong command byte, probe and ack in the tail",
         withByte(withByte(withByte(Frame, 1, 0x21), 10, 0x02), 12, 0x06),
         "command byte 0x21, expected 0x20"},
        {"wrong end byte", withByte(Frame, 25, 0x04), "end byte 0x04, expected 0x03"},
    };
    // Baud 0 means no pacing. Each case runs both ways, which makes eight rows, because a paced
    // writer gets to judge the frame at a different moment than an unpaced one.
    for (const int baud : {0, 9600}) {
        for (const auto& [name, frame, reason] : cases)
            QTest::addRow("%s, %s", name, baud ? "paced at 9600 baud" : "unpaced") << frame << reason << baud;
    }
}

// A bad frame gets the same start byte as a good one; the failure shows only in the result, after
// the acknowledgement.
void TestSimulatedWriter::badFramesFail()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, reason);
    QFETCH(int, baud);

    WriterRig rig(behaviour([baud](auto& b) { b.baud = baud; }));
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(frame, 1), ProbeByte);
    // Silence here proves two things: the result is held back until the acknowledgement, and no
    // byte in the tail of the frame was answered as if it were a probe.
    QCOMPARE(rig.quietFor(100), QByteArray());
    QCOMPARE(rig.exchange(AckByte, 5), Failed);
    QVERIFY2(rig.told("frame bad"), qPrintable(rig.lines.join('\n')));
    QVERIFY2(rig.told(reason), qPrintable(rig.lines.join('\n')));
    QVERIFY(!rig.told("frame ok"));
    QVERIFY(rig.told("(result FF, write failed)"));
    QVERIFY2(!rig.leaksSecrets(), qPrintable(rig.lines.join('\n')));

    // The writer is ready for the next try at once.
    QCOMPARE(rig.exchange(ProbeByte, 1), AckByte);
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.exchange(AckByte, 5), Written);
}

void TestSimulatedWriter::answersAsConfigured_data()
{
    QTest::addColumn<WriterBehaviour>("behaviour");
    QTest::addColumn<QByteArray>("probeAnswer");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("well behaved") << WriterBehaviour{} << AckByte << Written;
    QTest::newRow("probe answered 15")
        << behaviour([](auto& b) { b.probeReply = "\x15"; }) << QByteArray("\x15") << Written;
    QTest::newRow("probe answered twice")
        << behaviour([](auto& b) { b.probeReply = "\x06\x06"; }) << QByteArray("\x06\x06") << Written;
    QTest::newRow("result FF for a good frame")
        << behaviour([](auto& b) { b.goodResult = 0xFF; }) << AckByte << Failed;
    // The reply still has a matching check byte, 02 ^ 01 ^ 20 = 23, so only the result value is
    // unusual.
    QTest::newRow("unexpected result 01")
        << behaviour([](auto& b) { b.goodResult = 0x01; }) << AckByte << QByteArray::fromHex("0201202303");
    // A short reply lacks its last byte, the end byte 03; the first four are those of the full
    // reply.
    QTest::newRow("short reply") << behaviour([](auto& b) { b.shortReply = true; }) << AckByte
                                 << Written.left(4);
    QTest::newRow("short reply with result FF") << behaviour([](auto& b) {
        b.shortReply = true;
        b.goodResult = 0xFF;
    }) << AckByte << Failed.left(4);
}

void TestSimulatedWriter::answersAsConfigured()
{
    // This local variable hides the helper function behaviour() for the rest of the test.
    QFETCH(WriterBehaviour, behaviour);
    QFETCH(QByteArray, probeAnswer);
    QFETCH(QByteArray, reply);

    WriterRig rig(behaviour);
    QVERIFY(rig.ready());
    // Waits for as many bytes as the row expects, since one row answers the probe with two. The
    // quiet spell after it catches an answer too many in the others.
    QCOMPARE(rig.exchange(ProbeByte, probeAnswer.size()), probeAnswer);
    QCOMPARE(rig.quietFor(100), QByteArray());
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    // Asks for five bytes even where four are expected. The short rows then run into the 300 ms
    // limit, which gives a fifth byte time to show up and fail the comparison.
    QCOMPARE(rig.exchange(AckByte, 5, 300), reply);
    QCOMPARE(rig.quietFor(150), QByteArray());
}

void TestSimulatedWriter::silentWriterAnswersNothing()
{
    WriterRig rig(behaviour([](auto& b) { b.silent = true; }));
    QVERIFY(rig.ready());
    // Sent one after the other without waiting, since no answer will come to wait for. The writer
    // has to tell the three apart from the byte stream alone.
    rig.pty.write(ProbeByte);
    rig.pty.write(Frame);
    rig.pty.write(AckByte);
    QCOMPARE(rig.quietFor(400), QByteArray());
    // It still reads what it is sent.
    QVERIFY(rig.told("probe 02 not answered (silent)"));
    QVERIFY(rig.told("frame ok"));
    QVERIFY(rig.told("not answered (silent)"));
}

void TestSimulatedWriter::startByteComesLate()
{
    WriterRig rig(behaviour([](auto& b) { b.startDelay = 400ms; }));
    QVERIFY(rig.ready());
    QElapsedTimer sinceFrame;
    // Started before the frame is sent, so the measured time can only be longer than the delay
    // itself.
    sinceFrame.start();
    QCOMPARE(rig.exchange(Frame, 1, 2000), ProbeByte);
    // The floor is 100 ms below the delay that was set, which leaves room for inexact timers. An
    // answer sent at once would still be far below it.
    QVERIFY2(sinceFrame.elapsed() >= 300, qPrintable(QString::number(sinceFrame.elapsed())));
    QCOMPARE(rig.exchange(AckByte, 5), Written);
    QVERIFY(rig.told("start byte 02 sent after 400 ms"));
}

void TestSimulatedWriter::splitReplyComesInTwoPieces()
{
    WriterRig rig(behaviour([](auto& b) { b.splitReplyGap = 400ms; }));
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QElapsedTimer sinceAck;
    sinceAck.start();
    // The whole reply at once would show here as five bytes.
    QCOMPARE(rig.exchange(AckByte, 1), Written.left(2));
    // Uses waitFor and not exchange, which would clear the two bytes already in. The count of five
    // takes in both pieces: 02 00, then 20 22 03.
    QCOMPARE(rig.waitFor(5, 2000), Written);
    QVERIFY2(sinceAck.elapsed() >= 300, qPrintable(QString::number(sinceAck.elapsed())));
    QVERIFY(rig.told("reply, second piece sent after 400 ms: 20 22 03 (result 00, card written)"));
}

void TestSimulatedWriter::frameSplitAcrossWrites()
{
    WriterRig rig;
    QVERIFY(rig.ready());
    // The cuts fall after the first byte, after the length byte, in the middle of the data and
    // just before the end byte. The pause of 150 ms is well under the 1000 ms after which a
    // partial frame is dropped, so the two pieces must be joined. One rig serves all four cuts, so
    // each write must also leave the writer ready for the next.
    for (const int cut : {1, 3, 13, 25}) {
        rig.pty.clearReceived();
        rig.pty.write(Frame.left(cut));
        QTest::qWait(150);
        QCOMPARE(rig.pty.received(), QByteArray());
        QCOMPARE(rig.exchange(Frame.mid(cut), 1), ProbeByte);
        QCOMPARE(rig.exchange(AckByte, 5), Written);
    }
}

void TestSimulatedWriter::stalledFrameIsDropped()
{
    WriterRig rig;
    QVERIFY(rig.ready());
    rig.pty.write(Frame.left(10));
    // Longer than the 1000 ms limit, so the ten bytes are gone before the whole frame arrives.
    QTest::qWait(1300);
    // Taken on from the stalled bytes, this would be a bad frame.
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.exchange(AckByte, 5), Written);
    QVERIFY(rig.told("partial frame of 10 bytes dropped: no byte for 1000 ms"));
}

void TestSimulatedWriter::missingAcknowledgementAbandonsTheWrite()
{
    WriterRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    // Outlasts the 1500 ms the writer waits for an acknowledgement. Shorten it below that and the
    // write would still be open, and the late byte would be answered with a reply.
    QTest::qWait(1700);
    QVERIFY(rig.told("no acknowledgement within 1500 ms: write abandoned"));
    QCOMPARE(rig.writer->state(), SimulatedWriter::State::Idle);
    // A late acknowledgement finds no write to finish.
    rig.pty.write(AckByte);
    QCOMPARE(rig.quietFor(200), QByteArray());
    QCOMPARE(rig.exchange(ProbeByte, 1), AckByte);
}

void TestSimulatedWriter::probeInsteadOfAcknowledgementIsAnswered()
{
    // The program gave up waiting for a late start byte and begins again with a probe.
    WriterRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    // The probe does two jobs: it ends the waiting write and is itself answered with 06. If it
    // were merely swallowed, the program would have to probe twice.
    QCOMPARE(rig.exchange(ProbeByte, 1), AckByte);
    QVERIFY(rig.told("probe instead of the acknowledgement: write abandoned"));
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.exchange(AckByte, 5), Written);
}

void TestSimulatedWriter::pacedLineTakesTheWireTimeBothWays_data()
{
    // `lead` is sent before the clock starts, to bring the writer to the point where `send` makes
    // sense: an acknowledgement needs a frame before it. `bytesOnWire` counts both directions.
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<QByteArray>("send");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("bytesOnWire");

    QTest::newRow("probe and its answer") << QByteArray() << ProbeByte << AckByte << 2;
    // 26 bytes of frame and one start byte.
    QTest::newRow("frame and the start byte") << QByteArray() << Frame << ProbeByte << 27;
    // One byte of acknowledgement and five of reply. The frame sent as `lead` is not counted.
    QTest::newRow("acknowledgement and the reply") << Frame << AckByte << Written << 6;
}

// At 1200 baud a byte takes 8.33 ms: a writer that judged a frame as soon as the pty handed it
// over, or sent its reply in one go, would answer long before these bounds.
void TestSimulatedWriter::pacedLineTakesTheWireTimeBothWays()
{
    QFETCH(QByteArray, lead);
    QFETCH(QByteArray, send);
    QFETCH(QByteArray, answer);
    QFETCH(int, bytesOnWire);

    WriterRig rig(behaviour([](auto& b) { b.baud = 1200; }));
    QVERIFY(rig.ready());
    if (!lead.isEmpty())
        QCOMPARE(rig.exchange(lead, 1), ProbeByte);
    // Started after the lead has been answered, so the frame's own time on the wire cannot help
    // the last row reach its floor.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.exchange(send, answer.size(), 2000), answer);
    // A byte takes ten bits on the line: a start bit, eight data bits and a stop bit. In
    // nanoseconds, 27 bytes at 1200 baud give 10,000,000,000 * 27 / 1200 = 225,000,000, or 225 ms;
    // 2 bytes give 16.7 ms and 6 bytes 50 ms. The LL suffix is there because the product does not
    // fit in 32 bits.
    const qint64 floorNs = 10'000'000'000LL * bytesOnWire / 1200;
    QVERIFY2(clock.nsecsElapsed() >= floorNs,
             qPrintable(QStringLiteral("%1 ns < %2 ns").arg(clock.nsecsElapsed()).arg(floorNs)));
}

void TestSimulatedWriter::pacedReplyLeavesByteByByte()
{
    WriterRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    // Slowed down only now, between start byte and acknowledgement. At 150 baud the 26 bytes of
    // the frame alone would take over 1.7 seconds, longer than the default limit of exchange().
    rig.writer->setBehaviour(behaviour([](auto& b) { b.baud = 150; })); // 67 ms a byte
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    // Notes one time for each byte, not for each chunk. A reply that came in one go would give
    // five equal times and a difference of 0 below.
    QObject::connect(&rig.pty, &PtyPair::bytesReceived, [&](const QByteArray& chunk) {
        for (int i = 0; i < chunk.size(); ++i)
            arrivals << clock.elapsed();
    });
    // The acknowledgement and five reply bytes need about 400 ms at this speed, well within the
    // limit.
    QCOMPARE(rig.exchange(AckByte, 5, 3000), Written);
    QCOMPARE(arrivals.size(), 5);
    // Four byte times (267 ms) lie between the first byte and the last; half of that even if
    // the first one was late.
    QVERIFY2(arrivals.last() - arrivals.first() >= 133,
             qPrintable(QString::number(arrivals.last() - arrivals.first())));
}

void TestSimulatedWriter::behaviourChangesBetweenWrites()
{
    WriterRig rig;
    QVERIFY(rig.ready());
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.exchange(AckByte, 5), Written);

    // The change is made on the same writer, after a finished write, and must hold from the next
    // frame on.
    rig.writer->setBehaviour(behaviour([](auto& b) { b.goodResult = 0xFF; }));
    QCOMPARE(rig.exchange(Frame, 1), ProbeByte);
    QCOMPARE(rig.exchange(AckByte, 5), Failed);

    rig.writer->setBehaviour(behaviour([](auto& b) { b.silent = true; }));
    rig.pty.write(ProbeByte);
    QCOMPARE(rig.quietFor(150), QByteArray());

    // Back to the defaults: a writer that was silent has to answer again, so the setting leaves
    // nothing behind.
    rig.writer->setBehaviour(WriterBehaviour{});
    QCOMPARE(rig.exchange(ProbeByte, 1), AckByte);
}

void TestSimulatedWriter::cardWrittenFollowsTheWholeReplyOfAWrittenCard_data()
{
    QTest::addColumn<WriterBehaviour>("writerBehaviour");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("lastTold"); // when the card is told written; empty: never

    QTest::newRow("written") << WriterBehaviour{} << Frame
                             << "reply sent: 02 00 20 22 03 (result 00, card written)";
    QTest::newRow("written, reply in two pieces")
        << behaviour([](auto& b) { b.splitReplyGap = 100ms; }) << Frame
        << "reply, second piece sent after 100 ms: 20 22 03 (result 00, card written)";
    // An empty text means that no signal may come. The three rows from here on still get a full
    // five-byte reply, so a reply alone is not enough: the result in it has to be 00.
    QTest::newRow("write failed") << behaviour([](auto& b) { b.goodResult = 0xFF; }) << Frame << "";
    QTest::newRow("unexpected result") << behaviour([](auto& b) { b.goodResult = 0x01; }) << Frame << "";
    QTest::newRow("bad frame") << WriterBehaviour{} << withByte(Frame, 24, 0x00) << "";
}

void TestSimulatedWriter::cardWrittenFollowsTheWholeReplyOfAWrittenCard()
{
    QFETCH(WriterBehaviour, writerBehaviour);
    QFETCH(QByteArray, frame);
    QFETCH(QString, lastTold);

    WriterRig rig(writerBehaviour);
    QVERIFY(rig.ready());
    QList<QByteArray> records;
    QStringList toldBefore;
    // Takes the last reported line at the moment of the signal. That shows the order: the line
    // about the finished reply must come first, and with a split reply it is the line about the
    // second piece.
    QObject::connect(rig.writer.get(), &SimulatedWriter::cardWritten, [&](const QByteArray& record) {
        records << record;
        toldBefore << rig.lines.last();
    });
    QCOMPARE(rig.exchange(frame, 1), ProbeByte);
    // Only the size is compared, because the result byte differs from row to row.
    QCOMPARE(rig.exchange(AckByte, 5, 2000).size(), 5);
    QCOMPARE(rig.quietFor(150), QByteArray());
    if (lastTold.isEmpty()) {
        QCOMPARE(records.size(), 0);
        return;
    }
    // Exactly one signal, carrying the 21 bytes of Record without the frame around them. This
    // check also comes before first() below, which needs a list that is not empty.
    QCOMPARE(records, QList<QByteArray>{Record});
    QCOMPARE(toldBefore.first(), lastTold);
}

namespace {

// Works without an event loop, since waitForReadyRead does the reading itself. Bytes already
// buffered are checked first, as waiting for new ones would waste time or miss them. After two
// seconds it returns whatever came, and the caller's comparison does the rest.
QByteArray readAtLeast(QSerialPort& port, int count)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (bytes.size() < count && clock.elapsed() < 2000) {
        if (port.bytesAvailable() > 0 || port.waitForReadyRead(100))
            bytes += port.readAll();
    }
    return bytes;
}

// Adds to the caller's `output` and searches all of it, so a text that came in with an earlier
// call is found at once. The text may run over several lines. Up to three seconds are allowed, and
// the result of each wait is ignored because reading nothing does no harm.
bool lineSeen(QProcess& process, QByteArray& output, const QByteArray& text)
{
    QElapsedTimer clock;
    clock.start();
    while (!output.contains(text) && clock.elapsed() < 3000) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    return output.contains(text);
}

// Starts the simulator with its link at `link` and gives back the serial end it printed, or
// an empty text if it did not get as far as the link.
QString startWithLink(QProcess& sim, const QString& link, const QStringList& more = {})
{
    sim.start(WRITER_SIM_PATH, QStringList{"--link", link} + more);
    QByteArray output;
    // The link line comes after the line with the serial end, so once it is seen the first line is
    // complete. What is read here does not reach the caller, whose later reads begin after it.
    if (!sim.waitForStarted() || !lineSeen(sim, output, "link " + link.toLocal8Bit()))
        return QString();
    return QString::fromLocal8Bit(output.left(output.indexOf('\n')));
}

// Returns the port even when opening failed, so the caller must check isOpen() and can still show
// errorString(). The parent owns the port.
QSerialPort* openPort(const QString& path, QObject* parent)
{
    auto* port = new QSerialPort(path, parent);
    port->setBaudRate(9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->open(QIODevice::ReadWrite);
    return port;
}

} // namespace

void TestSimulatedWriter::executableOverSerialPort()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("COM1");
    // The target does not exist, so no --force is needed here, unlike for a link to a device that
    // does.
    QVERIFY(QFile::link("/nonexistent/old-device", link)); // an old link is replaced

    QProcess sim;
    sim.start(WRITER_SIM_PATH, {"--link", link});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(3000));
    // The first output may be only part of a line, so wait once more if the line end is still
    // missing.
    QVERIFY(sim.canReadLine() || sim.waitForReadyRead(1000));
    const QString slavePath = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(slavePath.startsWith("/dev/pts/"), qPrintable(slavePath));
    QByteArray output;
    QVERIFY(lineSeen(sim, output, "link " + link.toLocal8Bit()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), slavePath);

    // Opened through the link and not through the path the program printed, as a user of the link
    // would do it.
    QSerialPort port(link);
    port.setBaudRate(9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    port.write(ProbeByte);
    QCOMPARE(readAtLeast(port, 1), AckByte);
    port.write(Frame);
    QCOMPARE(readAtLeast(port, 1), ProbeByte);
    port.write(AckByte);
    QCOMPARE(readAtLeast(port, 5), Written);
    port.close();
    QVERIFY(lineSeen(sim, output, "reply sent: 02 00 20 22 03"));

    // Sends SIGTERM, which must lead to an orderly end: exit code 0, "stopped" as the last line
    // and the link removed.
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
    output += sim.readAllStandardOutput();
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(output.endsWith("stopped\n"));
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!output.contains("A1B2C3D4E5F6") && !output.contains("13572468"));
}

void TestSimulatedWriter::executableLeavesRegularFileAlone_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList();
    // --force is for links only. A regular file at the path must be refused with it as well as
    // without.
    QTest::newRow("even with --force") << QStringList{"--force"};
}

void TestSimulatedWriter::executableLeavesRegularFileAlone()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("COM2");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    QProcess sim;
    sim.start(WRITER_SIM_PATH, QStringList{"--link", path} + options);
    // The program has to give up by itself; nothing here tells it to stop. Afterwards the file is
    // read back, since an unchanged name alone would not show that its content survived.
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitCode(), 2);
    const QByteArray error = sim.readAllStandardError();
    QVERIFY2(error.contains(path.toLocal8Bit() + ": exists and is not a symbolic link"), error.constData());
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestSimulatedWriter::executablePacesAtTheGivenBaud()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess sim;
    QVERIFY(!startWithLink(sim, dir.filePath("COM1"), {"--baud", "1200"}).isEmpty());
    // openPort sets 9600 baud on its end, yet the floor below is worked out for 1200: the pace has
    // to come from the --baud option.
    QSerialPort* port = openPort(dir.filePath("COM1"), &sim);
    QVERIFY2(port->isOpen(), qPrintable(port->errorString()));
    QElapsedTimer clock;
    clock.start();
    port->write(Frame);
    QCOMPARE(readAtLeast(*port, 1), ProbeByte);
    // 27 bytes at 1200 baud.
    QVERIFY2(clock.elapsed() >= 225, qPrintable(QString::number(clock.elapsed())));
    port->close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void TestSimulatedWriter::executableRejectsBadOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    QTest::newRow("baud not a number") << QStringList{"--baud", "fast"} << "--baud wants a speed";
    QTest::newRow("baud zero") << QStringList{"--baud", "0"} << "--baud wants a speed";
    // 50 is the lowest speed accepted according to the row's name, so 49 tests the edge.
    QTest::newRow("baud below 50") << QStringList{"--baud", "49"} << "--baud wants a speed";
    QTest::newRow("negative start delay") << QStringList{"--start-delay", "-1"} << "--start-delay wants";
    QTest::newRow("result of two bytes") << QStringList{"--result", "0102"} << "--result wants one byte";
    QTest::newRow("7-byte serial number")
        << QStringList{"--uid", "04 3A C9 D2 11 22 33"} << "--uid wants the 4 bytes of a serial number";
    // Eight characters, the right number for four bytes, so only the final G can be the reason for
    // the refusal.
    QTest::newRow("serial number not hex")
        << QStringList{"--uid", "E43AC9DG"} << "--uid wants hex digit pairs";
}

void TestSimulatedWriter::executableRejectsBadOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);

    QProcess sim;
    sim.start(WRITER_SIM_PATH, options);
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitCode(), 2);
    // Nothing on standard output means that the program stopped before it announced a serial end.
    QCOMPARE(sim.readAllStandardOutput(), QByteArray());
    const QString error = QString::fromLocal8Bit(sim.readAllStandardError());
    // The rows hold just the beginning of each message, so the rest of the wording may change
    // without touching them.
    QVERIFY2(error.startsWith("vorquell-writer-sim: " + message), qPrintable(error));
}

void TestSimulatedWriter::executableRemovesItsLinkOnEveryStopSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGHUP, its terminal closed") << int(SIGHUP);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM, kill") << int(SIGTERM);
}

void TestSimulatedWriter::executableRemovesItsLinkOnEveryStopSignal()
{
    QFETCH(int, signal);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("COM1");
    QProcess sim;
    QVERIFY(!startWithLink(sim, link).isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());

    QVERIFY(sendSignal(sim.processId(), signal));
    QVERIFY(sim.waitForFinished(3000));
    // A signal that the program did not handle would end it as a crash and leave the link behind.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(sim.readAllStandardOutput().endsWith("stopped\n"));
    // Both checks are needed: exists() follows the link and is false for one that leads nowhere,
    // while isSymLink() looks at the link itself.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

// A pty number is soon given out again, so a link to a device that exists may lead into
// another program's terminal.
void TestSimulatedWriter::executableReplacesLinkToExistingDeviceOnlyWithForce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("COM1");
    // Stays open for the whole test, so that the device the link points to exists during both
    // runs.
    PtyPair someoneElses;
    QVERIFY(someoneElses.isValid());
    QVERIFY(QFile::link(someoneElses.slavePath(), link));

    QProcess refused;
    refused.start(WRITER_SIM_PATH, {"--link", link});
    QVERIFY(refused.waitForFinished(3000));
    QCOMPARE(refused.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(refused.readAllStandardError());
    QVERIFY2(error.contains(link + ": links to " + someoneElses.slavePath()), qPrintable(error));
    QVERIFY2(error.contains("--force"), qPrintable(error));
    // The refused run must leave the link as it found it.
    QCOMPARE(QFileInfo(link).symLinkTarget(), someoneElses.slavePath());

    QProcess forced;
    const QString serialEnd = startWithLink(forced, link, {"--force"});
    QVERIFY(serialEnd.startsWith("/dev/pts/"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), serialEnd);
    forced.terminate();
    QVERIFY(forced.waitForFinished(3000));
    QVERIFY(!QFileInfo(link).isSymLink());
    // Nothing was written to the other terminal, neither by the refused run nor by the forced one.
    QCOMPARE(someoneElses.received(), QByteArray());
}

void TestSimulatedWriter::executableTellsTheReaderOutputAfterEachCard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess sim;
    QVERIFY(!startWithLink(sim, dir.filePath("COM1"), {"--uid", "E4 3A C9 D2"}).isEmpty());
    QSerialPort* port = openPort(dir.filePath("COM1"), &sim);
    QVERIFY2(port->isOpen(), qPrintable(port->errorString()));

    // The window's defaults: the serial number, Wiegand 26, low byte first.
    const QByteArray serialNumberFrame =
        BuildConfigFrame(QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200")).bytes;
    QByteArray output;
    // Both cards go through the same process, so the second description must follow the second
    // configuration and not repeat the first.
    for (const QByteArray& frame : {serialNumberFrame, Frame}) {
        port->write(frame);
        QCOMPARE(readAtLeast(*port, 1), ProbeByte);
        port->write(AckByte);
        QCOMPARE(readAtLeast(*port, 5), Written);
    }
    // Searched as one text, so the reader output must follow its reply line directly. Low byte
    // first, E4 3A C9 D2 reads D2C93AE4, of which Wiegand 26 carries the lower 24 bits: facility
    // C9 = 201, card 3AE4 = 15076. The dropped byte D2 could have 256 values, hence the 256 cards.
    // C93AE4 shifted left by one is 19275C8; the leading even parity bit is 0 and the trailing odd
    // one 1, which gives 19275C9.
    QVERIFY(lineSeen(sim, output,
                     QStringLiteral("reply sent: 02 00 20 22 03 (result 00, card written)\n"
                                    "reader output for E4 3A C9 D2: Wiegand 26 (韦根26), low-first: frame "
                                    "0x19275C9 (facility 201, card 15076); 256 cards share each number\n")
                         .toUtf8()));
    // Record selects Mode1, so the serial number given with --uid has no part in the output, and
    // the program has to say so instead of printing a number.
    QVERIFY(lineSeen(sim, output,
                     "reader output for E4 3A C9 D2: none: the configuration outputs bytes 2 to 6 of the "
                     "block (Mode1), not the serial number\n"));
    port->close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

QTEST_GUILESS_MAIN(TestSimulatedWriter)
#include "tst_simulatedwriter.moc"
