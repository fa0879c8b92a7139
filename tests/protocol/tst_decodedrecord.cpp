// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/decodedrecord.h"
#include "protocol/protocolconstants.h"

#include <QTest>

using namespace Vorquell;

namespace Offset = Vorquell::Protocol::RecordOffset;

namespace {

// The north gate's card: Mode1, Wiegand 34, sector 5 block 1 with key B, bytes 2 to 6, high
// byte first, default pulse, locked, password in force.
const QByteArray NorthGate = QByteArray::fromHex("FE04051501A1B2C3D4E5F6620128085A1357246801");

} // namespace

// Decodes one known record and checks the fields by name, then damages it in two ways. A changed
// code byte must leave the record decodable with that field marked unknown, while a wrong length
// must give no record at all. The tests start from the NorthGate constant, which they copy before
// changing a byte.
class TestDecodedRecord : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldByName();
    void unknownCodeKeepsItsByte_data();
    void unknownCodeKeepsItsByte();
    void onlyTwentyOneBytesAreARecord_data();
    void onlyTwentyOneBytesAreARecord();
};

void TestDecodedRecord::everyFieldByName()
{
    const std::optional<DecodedRecord> r = decodeRecord(NorthGate);
    // A failed QVERIFY returns from the test, so the optional is not dereferenced when it is
    // empty.
    QVERIFY(r);
    QVERIFY(r->dataMode.value == DataSource::Block);
    QCOMPARE(r->dataMode.raw, quint8(0xFE));
    QVERIFY(r->outputFormat);
    QCOMPARE(r->outputFormat->nameText(), QStringLiteral("wiegand34"));
    QCOMPARE(r->sectorNumber, quint8(5));
    // The record holds the absolute number, 5 * 4 + 1 = 21, not the block's place within its
    // sector.
    QCOMPARE(r->blockNumber, quint8(21));
    QVERIFY(r->keyType.value == KeyType::B);
    QCOMPARE(r->cardKey, QByteArray::fromHex("A1B2C3D4E5F6"));
    // The range byte is 0x62: the low four bits give the first byte, 2, and the high four the
    // last, 6.
    QCOMPARE(r->firstByte(), 2);
    QCOMPARE(r->lastByte(), 6);
    QVERIFY(r->byteOrder.value == ByteOrder::HighFirst);
    QCOMPARE(r->pulseInterval, quint8(40));
    QCOMPARE(r->pulseWidth, quint8(8));
    QVERIFY(r->lockFlag.value == true);
    QCOMPARE(r->configPassword, QByteArray::fromHex("13572468"));
    QVERIFY(r->passwordEnabled.value == true);
}

// Each row puts into one coded field a value that has no meaning there, such as 0x03, which is no
// output format.
void TestDecodedRecord::unknownCodeKeepsItsByte_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");
    QTest::newRow("data mode") << int(Offset::DataMode) << 0x00;
    QTest::newRow("output format") << int(Offset::OutputFormat) << 0x03;
    QTest::newRow("key type") << int(Offset::KeyType) << 0x02;
    QTest::newRow("byte order") << int(Offset::ByteOrder) << 0xFF;
    QTest::newRow("lock flag") << int(Offset::LockFlag) << 0x00;
    QTest::newRow("password switch") << int(Offset::PasswordEnabled) << 0x02;
}

void TestDecodedRecord::unknownCodeKeepsItsByte()
{
    QFETCH(int, offset);
    QFETCH(int, byte);
    QByteArray record = NorthGate;
    record[offset] = static_cast<char>(byte);
    const std::optional<DecodedRecord> r = decodeRecord(record);
    QVERIFY(r);
    // Each coded field: whether it is known, and its byte.
    const QList<std::pair<bool, quint8>> fields = {
        {r->dataMode.known(), r->dataMode.raw}, {r->outputFormat != nullptr, r->outputFormatCode},
        {r->keyType.known(), r->keyType.raw},   {r->byteOrder.known(), r->byteOrder.raw},
        {r->lockFlag.known(), r->lockFlag.raw}, {r->passwordEnabled.known(), r->passwordEnabled.raw},
    };
    // Must list the offsets in the same order as the fields above, because the loop pairs them by
    // index.
    const QList<int> offsets = {Offset::DataMode,  Offset::OutputFormat, Offset::KeyType,
                                Offset::ByteOrder, Offset::LockFlag,     Offset::PasswordEnabled};
    for (int i = 0; i < offsets.size(); ++i) {
        // Exactly the changed field may be unknown; the other five must still be recognised, and
        // each keeps its raw byte either way.
        QCOMPARE(fields[i].first, offsets[i] != offset);
        QCOMPARE(fields[i].second, static_cast<quint8>(record.at(offsets[i])));
    }
}

void TestDecodedRecord::onlyTwentyOneBytesAreARecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one short") << NorthGate.left(20);
    // Adding a char appends it even when it is zero, so this is 22 bytes.
    QTest::newRow("one over") << NorthGate + '\0';
    // With 3 bytes in front and 2 behind, the frame has 26 bytes. The decoder does not look for
    // the record inside it.
    QTest::newRow("the whole frame") << QByteArray::fromHex("AA2015") + NorthGate +
                                            QByteArray::fromHex("7303");
}

void TestDecodedRecord::onlyTwentyOneBytesAreARecord()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeRecord(bytes));
}

QTEST_GUILESS_MAIN(TestDecodedRecord)
#include "tst_decodedrecord.moc"
