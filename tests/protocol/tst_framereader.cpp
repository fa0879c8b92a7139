// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configframe.h"
#include "protocol/framereader.h"
#include "tests/support/protocolfaultdebug.h"

#include <QTest>

using namespace Vorquell;

namespace {

// Mode0, Wiegand 26, locked: no 0xAA inside, so nothing in it can pass for a frame start.
const QByteArray LockedRecord = QByteArray::fromHex("0102000000FFFFFFFFFFFF400028085A6B1E4D9200");
// Frame start and end values inside the record, sent unescaped.
const QByteArray AwkwardRecord = QByteArray::fromHex("FE2503AA00AA0303AAAA03040000AA03AA03AA0301");

// Builds the input with the sending side's own code, so these tests also show that reader and
// builder agree on the frame.
QByteArray frameOf(const QByteArray& record)
{
    return BuildConfigFrame(record).bytes;
}

// Works on its own copy and leaves the checksum as it was. Changing a byte that the checksum
// covers therefore makes the checksum wrong too.
QByteArray withByte(QByteArray bytes, int offset, quint8 value)
{
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

using Faults = QList<FrameFault>;

FrameFault fault(FrameFault::Kind kind, int seen, int expected)
{
    return {kind, seen, expected};
}

QList<Faults> faultsOf(const QList<FrameVerdict>& verdicts)
{
    QList<Faults> faults;
    for (const FrameVerdict& v : verdicts)
        faults << v.faults;
    return faults;
}

// The same reader takes the pieces one after another, so a frame split between two calls depends
// on what the reader kept from the first. The last piece may be shorter, since mid() stops at the
// end of the data. The chunk must be above zero for a stream that is not empty, or the loop would
// not advance.
QList<FrameVerdict> feedInChunks(FrameReader& reader, const QByteArray& stream, int chunk)
{
    QList<FrameVerdict> verdicts;
    for (qsizetype pos = 0; pos < stream.size(); pos += chunk)
        verdicts += reader.feed(stream.mid(pos, chunk));
    return verdicts;
}

} // namespace

// The fault lists travel through test data columns, and a list can be used there only if its
// element type is a metatype.
Q_DECLARE_METATYPE(Vorquell::FrameFault)

class TestFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void streams_data();
    void streams();
    void judgedAsSoonAsCertain_data();
    void judgedAsSoonAsCertain();
    void droppedPartialFrameDoesNotSpoilTheNext();
    void completeFrameFaultsInFrameOrder_data();
    void completeFrameFaultsInFrameOrder();
};

void TestFrameReader::streams_data()
{
    QTest::addColumn<QByteArray>("stream");
    // One entry per verdict: empty for a good frame, else its faults.
    QTest::addColumn<QList<Faults>>("faults");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("pending");

    const QByteArray good = frameOf(LockedRecord);
    const QByteArray awkward = frameOf(AwkwardRecord);
    using Records = QList<QByteArray>;
    using Verdicts = QList<Faults>;
    using F = FrameFault;
    // Byte 24 is the checksum, after 3 header bytes and 21 record bytes; the end byte follows at
    // 25.
    const quint8 sum = static_cast<quint8>(good.at(24));

    QTest::newRow("one frame") << good << Verdicts{{}} << Records{LockedRecord} << 0 << 0;
    // None of the five bytes in front is 0xAA, so they are skipped without a verdict.
    QTest::newRow("junk and a probe before the start")
        << QByteArray::fromHex("1102060300") + good << Verdicts{{}} << Records{LockedRecord} << 5 << 0;
    QTest::newRow("start and end values inside the record")
        << awkward << Verdicts{{}} << Records{AwkwardRecord} << 0 << 0;
    QTest::newRow("two frames in one chunk")
        << good + awkward << Verdicts{{}, {}} << Records{LockedRecord, AwkwardRecord} << 0 << 0;
    // The second 0xAA fails as a command byte but is then tried as a start, which is what saves
    // the good frame behind it.
    QTest::newRow("stray start byte before a frame")
        << QByteArray(1, '\xAA') + good << Verdicts{{fault(F::CommandByte, 0xAA, 0x20)}, {}}
        << Records{LockedRecord} << 0 << 0;
    // The verdict falls at byte 1. That byte is looked at again and skipped with the 24 after it,
    // as none of them is 0xAA, which makes 25.
    QTest::newRow("wrong command byte")
        << withByte(good, 1, 0x21) + good << Verdicts{{fault(F::CommandByte, 0x21, 0x20)}, {}}
        << Records{LockedRecord} << 25 << 0;
    // One byte later than in the row above: bytes 2 to 25 are skipped, so the count is 24.
    QTest::newRow("wrong length byte")
        << withByte(good, 2, 0x14) + good << Verdicts{{fault(F::LengthByte, 0x14, 0x15)}, {}}
        << Records{LockedRecord} << 24 << 0;
    QTest::newRow("bad checksum") << withByte(good, 24, sum ^ 0x01)
                                  << Verdicts{{fault(F::Checksum, sum ^ 0x01, sum)}} << Records{} << 0 << 0;
    // The next frame's start takes the end byte's place and is read again as a start.
    QTest::newRow("missing end byte, next frame follows")
        << good.left(25) + good << Verdicts{{fault(F::EndByte, 0xAA, 0x03)}, {}} << Records{LockedRecord} << 0
        << 0;
    // An unfinished frame gives no verdict. Its 17 bytes stay pending, and do not count as
    // skipped.
    QTest::newRow("frame cut short") << good.left(17) << Verdicts{} << Records{} << 0 << 17;
    QTest::newRow("only junk") << QByteArray::fromHex("0206150300") << Verdicts{} << Records{} << 5 << 0;
}

void TestFrameReader::streams()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<Faults>, faults);
    QFETCH(QList<QByteArray>, records);
    QFETCH(int, skipped);
    QFETCH(int, pending);

    // However the stream is cut up, the writer must come to the same verdicts.
    for (const int chunk : {int(stream.size()), 1, 7, 25}) {
        // A new reader for each chunk size, because the skipped count adds up over the reader's
        // life.
        FrameReader reader;
        const QList<FrameVerdict> verdicts = feedInChunks(reader, stream, chunk);
        QCOMPARE(faultsOf(verdicts), faults);
        QList<QByteArray> goodRecords;
        for (const FrameVerdict& verdict : verdicts) {
            if (verdict.good()) {
                // Building the frame again from the decoded record must give the very bytes
                // received, header, checksum and end byte included.
                QCOMPARE(verdict.bytes, frameOf(verdict.record()));
                goodRecords << verdict.record();
            } else {
                QVERIFY(verdict.record().isEmpty());
            }
        }
        QCOMPARE(goodRecords, records);
        QCOMPARE(reader.skippedBytes(), skipped);
        QCOMPARE(reader.pendingBytes(), pending);
        // The state and the pending count must agree: the reader hunts for a start exactly when it
        // holds no bytes.
        QCOMPARE(reader.state() == FrameReader::State::Hunting, pending == 0);
    }
}

void TestFrameReader::judgedAsSoonAsCertain_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("decidingByte");
    QTest::addColumn<bool>("good");

    const QByteArray good = frameOf(LockedRecord);
    QTest::newRow("good frame: on its end byte") << good << 25 << true;
    QTest::newRow("wrong command: at once") << withByte(good, 1, 0x30) << 1 << false;
    QTest::newRow("wrong length: at once") << withByte(good, 2, 0x16) << 2 << false;
    // The checksum byte itself brings no verdict, though it is already wrong; the reader waits for
    // the end byte and judges the whole frame.
    QTest::newRow("bad checksum: on the end byte") << withByte(good, 24, 0x00) << 25 << false;
}

// Feeds single bytes and expects silence up to the deciding one, which must bring exactly one
// verdict.
void TestFrameReader::judgedAsSoonAsCertain()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, decidingByte);
    QFETCH(bool, good);

    FrameReader reader;
    for (int i = 0; i < decidingByte; ++i) {
        QVERIFY(reader.feed(frame.mid(i, 1)).isEmpty());
        QCOMPARE(reader.pendingBytes(), i + 1);
    }
    // Before the deciding byte the reader holds decidingByte bytes. One or two are still the
    // header, while 25 are well into the body.
    QCOMPARE(reader.state(), decidingByte <= 2 ? FrameReader::State::Header : FrameReader::State::Body);
    const QList<FrameVerdict> verdicts = reader.feed(frame.mid(decidingByte, 1));
    QCOMPARE(verdicts.size(), 1);
    QCOMPARE(verdicts.first().good(), good);
    QCOMPARE(reader.state(), FrameReader::State::Hunting);
}

void TestFrameReader::droppedPartialFrameDoesNotSpoilTheNext()
{
    const QByteArray good = frameOf(LockedRecord);
    FrameReader reader;
    reader.feed(good.left(10));
    // Without this the first 16 bytes of the next frame would be taken as the rest of the 10
    // already held.
    reader.dropPartial();
    QCOMPARE(reader.state(), FrameReader::State::Hunting);
    QCOMPARE(reader.pendingBytes(), 0);

    const QList<FrameVerdict> verdicts = reader.feed(good);
    QCOMPARE(verdicts.size(), 1);
    QVERIFY(verdicts.first().good());
    QCOMPARE(verdicts.first().record(), LockedRecord);
}

// Judges a complete frame at once rather than a stream, so the check does not stop at the first
// fault. Faults come in the order of the bytes in the frame.
void TestFrameReader::completeFrameFaultsInFrameOrder_data()
{
    QTest::addColumn<QByteArray>("frame");
    // The choice travels as an int and is cast back in the test, so the enum itself needs no
    // metatype.
    QTest::addColumn<int>("check");
    QTest::addColumn<Faults>("faults");

    const QByteArray good = frameOf(LockedRecord);
    const int verify = int(ChecksumCheck::Verify);
    using F = FrameFault;
    QTest::newRow("good") << good << verify << Faults{};
    // The checksum is an XOR that includes the start byte. Turning AA into AB flips one bit, so
    // 0x0D is expected where the frame still carries 0x0C.
    QTest::newRow("start") << withByte(good, 0, 0xAB) << verify
                           << Faults{fault(F::StartByte, 0xAB, 0xAA), fault(F::Checksum, 0x0C, 0x0D)};
    // 0x15 and 0x05 differ by 0x10, which moves the expected checksum from 0x0C to 0x1C.
    QTest::newRow("length") << withByte(good, 2, 0x05) << verify
                            << Faults{fault(F::LengthByte, 0x05, 0x15), fault(F::Checksum, 0x0C, 0x1C)};
    QTest::newRow("checksum") << withByte(good, 24, 0xEC) << verify << Faults{fault(F::Checksum, 0xEC, 0x0C)};
    QTest::newRow("checksum not checked") << withByte(good, 24, 0xEC) << int(ChecksumCheck::Skip) << Faults{};
    // The end byte lies outside the checksum, so changing it gives one fault and not two.
    QTest::newRow("end") << withByte(good, 25, 0x00) << verify << Faults{fault(F::EndByte, 0x00, 0x03)};
    // A wrong size is reported alone, as the places of checksum and end byte do not exist in 21
    // bytes.
    QTest::newRow("too short") << good.left(21) << verify << Faults{fault(F::Size, 21, 26)};
}

void TestFrameReader::completeFrameFaultsInFrameOrder()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, check);
    QFETCH(Faults, faults);
    QCOMPARE(configFrameFaults(frame, ChecksumCheck(check)), faults);
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
