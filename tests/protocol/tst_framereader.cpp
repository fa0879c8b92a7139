#include "protocol/configframe.h"
#include "protocol/framereader.h"
#include "tools/words/protocolwords.h"

#include <QTest>

using namespace Vorquell;

namespace {

// Mode0, Wiegand 26, locked: no 0xAA inside, so nothing in it can pass for a frame start.
const QByteArray LockedRecord = QByteArray::fromHex("0102000000FFFFFFFFFFFF400028085A6B1E4D9200");
// Frame start and end values inside the record, sent unescaped.
const QByteArray AwkwardRecord = QByteArray::fromHex("FE2503AA00AA0303AAAA03040000AA03AA03AA0301");

QByteArray frameOf(const QByteArray& record)
{
    return BuildConfigFrame(record).bytes;
}

QByteArray withByte(QByteArray bytes, int offset, quint8 value)
{
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

QStringList faultsOf(const QList<FrameVerdict>& verdicts)
{
    QStringList faults;
    for (const FrameVerdict& v : verdicts)
        faults << frameFaultsText(v.faults);
    return faults;
}

QStringList textsOf(const QList<FrameFault>& faults)
{
    QStringList texts;
    for (const FrameFault& f : faults)
        texts << frameFaultText(f);
    return texts;
}

QList<FrameVerdict> feedInChunks(FrameReader& reader, const QByteArray& stream, int chunk)
{
    QList<FrameVerdict> verdicts;
    for (qsizetype pos = 0; pos < stream.size(); pos += chunk)
        verdicts += reader.feed(stream.mid(pos, chunk));
    return verdicts;
}

} // namespace

class TestFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void streams_data();
    void streams();
    void judgedAsSoonAsCertain_data();
    void judgedAsSoonAsCertain();
    void droppedPartialFrameDoesNotSpoilTheNext();
    void frameFaultTexts_data();
    void frameFaultTexts();
};

void TestFrameReader::streams_data()
{
    QTest::addColumn<QByteArray>("stream");
    // One entry per verdict: empty for a good frame, else a text its fault must contain.
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("pending");

    const QByteArray good = frameOf(LockedRecord);
    const QByteArray awkward = frameOf(AwkwardRecord);
    using Records = QList<QByteArray>;

    QTest::newRow("one frame") << good << QStringList{""} << Records{LockedRecord} << 0 << 0;
    QTest::newRow("junk and a probe before the start")
        << QByteArray::fromHex("1102060300") + good << QStringList{""} << Records{LockedRecord} << 5 << 0;
    QTest::newRow("start and end values inside the record")
        << awkward << QStringList{""} << Records{AwkwardRecord} << 0 << 0;
    QTest::newRow("two frames in one chunk")
        << good + awkward << QStringList{"", ""} << Records{LockedRecord, AwkwardRecord} << 0 << 0;
    QTest::newRow("stray start byte before a frame")
        << QByteArray(1, '\xAA') + good << QStringList{"command byte 0xAA, expected 0x20", ""}
        << Records{LockedRecord} << 0 << 0;
    QTest::newRow("wrong command byte")
        << withByte(good, 1, 0x21) + good << QStringList{"command byte 0x21, expected 0x20", ""}
        << Records{LockedRecord} << 25 << 0;
    QTest::newRow("wrong length byte")
        << withByte(good, 2, 0x14) + good << QStringList{"length byte 0x14, expected 0x15", ""}
        << Records{LockedRecord} << 24 << 0;
    QTest::newRow("bad checksum") << withByte(good, 24, static_cast<quint8>(good.at(24)) ^ 0x01)
                                  << QStringList{"checksum"} << Records{} << 0 << 0;
    // The next frame's start takes the end byte's place and is read again as a start.
    QTest::newRow("missing end byte, next frame follows")
        << good.left(25) + good << QStringList{"end byte 0xAA, expected 0x03", ""} << Records{LockedRecord}
        << 0 << 0;
    QTest::newRow("frame cut short") << good.left(17) << QStringList{} << Records{} << 0 << 17;
    QTest::newRow("only junk") << QByteArray::fromHex("0206150300") << QStringList{} << Records{} << 5 << 0;
}

void TestFrameReader::streams()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, faults);
    QFETCH(QList<QByteArray>, records);
    QFETCH(int, skipped);
    QFETCH(int, pending);

    // However the stream is cut up, the writer must come to the same verdicts.
    for (const int chunk : {int(stream.size()), 1, 7, 25}) {
        FrameReader reader;
        const QList<FrameVerdict> verdicts = feedInChunks(reader, stream, chunk);
        const QStringList seen = faultsOf(verdicts);
        QCOMPARE(seen.size(), faults.size());
        QList<QByteArray> goodRecords;
        for (int i = 0; i < faults.size(); ++i) {
            if (faults[i].isEmpty()) {
                QVERIFY2(verdicts[i].good(), qPrintable(seen[i]));
                QCOMPARE(verdicts[i].bytes, frameOf(verdicts[i].record()));
                goodRecords << verdicts[i].record();
            } else {
                QVERIFY2(seen[i].contains(faults[i]), qPrintable(seen[i]));
                QVERIFY(verdicts[i].record().isEmpty());
            }
        }
        QCOMPARE(goodRecords, records);
        QCOMPARE(reader.skippedBytes(), skipped);
        QCOMPARE(reader.pendingBytes(), pending);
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
    QTest::newRow("bad checksum: on the end byte") << withByte(good, 24, 0x00) << 25 << false;
}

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
    reader.dropPartial();
    QCOMPARE(reader.state(), FrameReader::State::Hunting);
    QCOMPARE(reader.pendingBytes(), 0);

    const QList<FrameVerdict> verdicts = reader.feed(good);
    QCOMPARE(verdicts.size(), 1);
    QVERIFY(verdicts.first().good());
    QCOMPARE(verdicts.first().record(), LockedRecord);
}

void TestFrameReader::frameFaultTexts_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("check");
    QTest::addColumn<QStringList>("faults");

    const QByteArray good = frameOf(LockedRecord);
    const int verify = int(ChecksumCheck::Verify);
    QTest::newRow("good") << good << verify << QStringList{};
    QTest::newRow("start") << withByte(good, 0, 0xAB) << verify
                           << QStringList{"start byte 0xAB, expected 0xAA", "checksum 0x0C, expected 0x0D"};
    QTest::newRow("length") << withByte(good, 2, 0x05) << verify
                            << QStringList{"length byte 0x05, expected 0x15 (21 record bytes)",
                                           "checksum 0x0C, expected 0x1C"};
    QTest::newRow("checksum") << withByte(good, 24, 0xEC) << verify
                              << QStringList{"checksum 0xEC, expected 0x0C"};
    QTest::newRow("checksum not checked")
        << withByte(good, 24, 0xEC) << int(ChecksumCheck::Skip) << QStringList{};
    QTest::newRow("end") << withByte(good, 25, 0x00) << verify << QStringList{"end byte 0x00, expected 0x03"};
    QTest::newRow("too short") << good.left(21) << verify << QStringList{"21 bytes, expected 26"};
}

void TestFrameReader::frameFaultTexts()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, check);
    QFETCH(QStringList, faults);
    QCOMPARE(textsOf(configFrameFaults(frame, ChecksumCheck(check))), faults);
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
