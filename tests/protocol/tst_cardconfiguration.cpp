// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/cardconfiguration.h"

#include <QTest>
#include <climits>

using namespace Vorquell;

// Qt Test stores column values as QVariant, and these declarations let it hold the three types.
// They have to stand outside any namespace and before the first column that uses them.
Q_DECLARE_METATYPE(Vorquell::RecordFault)
Q_DECLARE_METATYPE(Vorquell::CardConfiguration)
Q_DECLARE_METATYPE(Vorquell::ConfigRejection)

namespace {

// The serial number's record carries no key: a key given with it does not come back.
CardConfiguration withPassword()
{
    CardConfiguration c;
    c.password = "6B1E4D92";
    return c;
}

// For the round trip, where the decoded configuration must equal this one: the card is chosen from
// the sector, since the record tests show bytes for sector and block but none for a card.
CardConfiguration fromBlock(int sector, int block)
{
    CardConfiguration c = withPassword();
    c.source = DataSource::Block;
    c.cardKey = "5D27A9C3E14B";
    c.card = smallestCardWithSector(sector);
    c.sector = sector;
    c.block = block;
    return c;
}

// The window's start: the built-in key and password, everything else at its default.
CardConfiguration windowStart()
{
    CardConfiguration c = withPassword();
    c.cardKey = "5D27A9C3E14B";
    return c;
}

// Unlike the overload above, this leaves card, sector and block at their defaults for the test to
// set.
CardConfiguration fromBlock()
{
    CardConfiguration c = windowStart();
    c.source = DataSource::Block;
    return c;
}

quint8 at(const QByteArray& record, int offset)
{
    // Without the cast, a byte such as 0xFF would compare as -1 where char is signed. The offset
    // must lie inside the record.
    return static_cast<quint8>(record.at(offset));
}

QByteArray recordOf(const CardConfiguration& c)
{
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(c);
    // A rejected configuration gives an empty array, so comparing it with expected bytes fails
    // instead of reading a value that is not there.
    return record.ok() ? record.value() : QByteArray();
}

namespace RecordOffset = Protocol::RecordOffset;

} // namespace

// Checks both directions between a configuration and its 21-byte record: known bytes and refusals
// when encoding, faults when decoding, and a round trip that joins the two. Slots ending in _data
// fill the table for the slot of the same name, which Qt Test then runs once per row.
class TestCardConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void windowStartGivesTheKnownRecord();
    void outputFormatCodes_data();
    void outputFormatCodes();
    void blockNumbering_data();
    void blockNumbering();
    void serialNumberIgnoresKeyAndRange();
    void blockCarriesTheKeyInTypedOrder();
    void rangeCheck_data();
    void rangeCheck();
    void rejectionsInTheChecksOrder_data();
    void rejectionsInTheChecksOrder();
    void pulseLockOrderAndPassword_data();
    void pulseLockOrderAndPassword();
    void extremeValuesStayDefined();
    void everyValidConfigurationComesBackFromItsRecord_data();
    void everyValidConfigurationComesBackFromItsRecord();
    void recordsThatNoConfigurationMakes_data();
    void recordsThatNoConfigurationMakes();
    void maskedSecretsAreNotJudged();
};

void TestCardConfiguration::windowStartGivesTheKnownRecord()
{
    // By offset: data mode 01, format 02, sector, block and key type 00, six key bytes FF, range
    // 40, byte order 00, interval 28 (40), width 08, lock flag AA, four password bytes, password
    // switch 00. The key set in windowStart() does not appear, because the source is the serial
    // number.
    QCOMPARE(recordOf(windowStart()), QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200"));
}

void TestCardConfiguration::outputFormatCodes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("code");
    QTest::newRow("Wiegand 26") << "wiegand26" << 0x02;
    QTest::newRow("Wiegand 34") << "wiegand34" << 0x04;
    QTest::newRow("Wiegand 42") << "wiegand42" << 0x05;
    QTest::newRow("ABA 6H to 8D") << "aba-6h8d" << 0x06;
    QTest::newRow("ABA 6H to 10D") << "aba-6h10d" << 0x16;
    QTest::newRow("ABA 8H to 10D") << "aba-8h10d" << 0x08;
    QTest::newRow("ABA 4H+2H to 8D") << "aba-4h2h8d" << 0x25;
    QTest::newRow("ABA 4H+2H to 10D") << "aba-4h2h10d" << 0x24;
}

void TestCardConfiguration::outputFormatCodes()
{
    QFETCH(QString, format);
    QFETCH(int, code);
    CardConfiguration c = windowStart();
    c.format = outputFormatByName(format);
    // A name that is not found has to stop the row here, before the encoder is given a
    // configuration without a format.
    QVERIFY(c.format);
    QCOMPARE(at(recordOf(c), RecordOffset::OutputFormat), code);
}

// The block byte counts through the whole card: sectors 0 to 31 have 4 blocks, those from 32 on
// have 16. Sector 15 block 3 is 15*4+3 = 63 (3F), and sector 39 block 15 is 128+7*16+15 = 255
// (FF).
void TestCardConfiguration::blockNumbering_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("sectorByte");
    QTest::addColumn<int>("blockByte");
    QTest::newRow("S50 sector 15 block 3") << 15 << 3 << 0x0F << 0x3F;
    QTest::newRow("sector 31 block 3") << 31 << 3 << 0x1F << 0x7F;
    QTest::newRow("sector 32 block 0") << 32 << 0 << 0x20 << 0x80;
    QTest::newRow("sector 39 block 15") << 39 << 15 << 0x27 << 0xFF;
    // A block number beyond the sector's four is encoded, not refused: 0*4+12 = 12 (0C), the same
    // byte as sector 3 block 0.
    QTest::newRow("sector 0 block 12 kept from S70") << 0 << 12 << 0x00 << 0x0C;
}

void TestCardConfiguration::blockNumbering()
{
    QFETCH(int, sector);
    QFETCH(int, block);
    QFETCH(int, sectorByte);
    QFETCH(int, blockByte);
    CardConfiguration c = fromBlock();
    c.sector = sector;
    c.block = block;
    const QByteArray record = recordOf(c);
    QCOMPARE(at(record, RecordOffset::DataMode), Protocol::RecordValue::Mode1);
    QCOMPARE(at(record, RecordOffset::SectorNumber), sectorByte);
    QCOMPARE(at(record, RecordOffset::BlockNumber), blockByte);
}

void TestCardConfiguration::serialNumberIgnoresKeyAndRange()
{
    CardConfiguration c = windowStart();
    // With a block as the source, this key and the range 0 to 15 would both be refused. Here they
    // must neither cause a rejection nor reach the record.
    c.cardKey = "not a key!";
    c.sector = 35;
    c.block = 12;
    c.keyType = KeyType::B;
    c.firstByte = 0;
    c.lastByte = 15;
    // The first twelve bytes run from the data mode to the range, the part that depends on the
    // source; they equal those of the window's start.
    QCOMPARE(recordOf(c).left(12), QByteArray::fromHex("0102000000FFFFFFFFFFFF40"));
}

void TestCardConfiguration::blockCarriesTheKeyInTypedOrder()
{
    CardConfiguration c = fromBlock();
    // Mixed case shows that both kinds of hex digit are read, and the differing bytes would show a
    // reversed order.
    c.cardKey = "a1b2c3D4E5F6";
    c.keyType = KeyType::B;
    const QByteArray record = recordOf(c);
    QCOMPARE(at(record, RecordOffset::KeyType), 0x01);
    QCOMPARE(record.mid(RecordOffset::CardKey, 6), QByteArray::fromHex("A1B2C3D4E5F6"));
}

// The range byte holds the last position in its high four bits and the first in its low four: 11
// to 15 gives FB, 10 to 2 gives 2A.
void TestCardConfiguration::rangeCheck_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("range");
    QTest::newRow("0 to 4") << 0 << 4 << true << 0x40;
    // A forward range may cover five bytes at most. 0 to 4 is five and passes, 0 to 5 is six and
    // is refused.
    QTest::newRow("0 to 5") << 0 << 5 << false << 0;
    QTest::newRow("11 to 15") << 11 << 15 << true << 0xFB;
    // An end before the start is accepted and written as it stands; the limit applies to forward
    // ranges.
    QTest::newRow("end below start") << 10 << 2 << true << 0x2A;
    QTest::newRow("one byte") << 7 << 7 << true << 0x77;
}

void TestCardConfiguration::rangeCheck()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, accepted);
    QFETCH(int, range);
    CardConfiguration c = fromBlock();
    c.firstByte = first;
    c.lastByte = last;
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(c);
    QCOMPARE(record.ok(), accepted);
    // The result holds either a record or a fault, so which one may be read depends on ok().
    if (accepted)
        QCOMPARE(at(*record, RecordOffset::DataRange), range);
    else
        QCOMPARE(record.fault(), ConfigRejection::ByteRange);
}

void TestCardConfiguration::rejectionsInTheChecksOrder_data()
{
    QTest::addColumn<bool>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("lastByte");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("passwordEnabled");
    QTest::addColumn<ConfigRejection>("rejection");
    const auto key = ConfigRejection::CardKey;
    const auto range = ConfigRejection::ByteRange;
    const auto password = ConfigRejection::Password;
    // The key "x" is no fault here, because the serial number needs none; the password is what
    // gets reported.
    QTest::newRow("serial number, short password") << false << "x" << 4 << "6B1E4D9" << false << password;
    QTest::newRow("disabled password still checked") << false << "" << 4 << "6B1E4D9" << false << password;
    // Eight characters, so the length is right and the blank alone causes the rejection.
    QTest::newRow("password with blank") << false << "" << 4 << "6B1E 4D9" << true << password;
    QTest::newRow("password too long") << false << "" << 4 << "6B1E4D920" << true << password;
    QTest::newRow("block, eleven-digit key") << true << "5D27A9C3E14" << 4 << "6B1E4D92" << false << key;
    QTest::newRow("block, key with non-digit") << true << "5D27A9C3E14G" << 4 << "6B1E4D92" << false << key;
    // Key, range and password are all wrong in this row. The next row mends the key and gets the
    // range fault, which fixes the order as key, range, password.
    QTest::newRow("key wins over range and password") << true << "5D27" << 9 << "" << false << key;
    QTest::newRow("range wins over password") << true << "5D27A9C3E14B" << 9 << "" << false << range;
    QTest::newRow("block, bad password") << true << "5D27A9C3E14B" << 4 << "zzzzzzzz" << false << password;
}

void TestCardConfiguration::rejectionsInTheChecksOrder()
{
    QFETCH(bool, block);
    QFETCH(QString, key);
    QFETCH(int, lastByte);
    QFETCH(QString, password);
    QFETCH(bool, passwordEnabled);
    QFETCH(ConfigRejection, rejection);
    CardConfiguration c = windowStart();
    c.source = block ? DataSource::Block : DataSource::SerialNumber;
    c.cardKey = key;
    c.lastByte = lastByte;
    c.password = password;
    c.passwordEnabled = passwordEnabled;
    // The check on its own and the encoder must give the same reason, so that what a user is told
    // matches what encoding does.
    QCOMPARE(configRejection(c), std::optional<ConfigRejection>(rejection));
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(c);
    QVERIFY(!record.ok());
    QCOMPARE(record.fault(), rejection);
}

void TestCardConfiguration::pulseLockOrderAndPassword_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("highFirst");
    QTest::addColumn<bool>("passwordEnabled");
    // The bytes are order, interval, width, lock flag, four of password, and the switch. The
    // interval comes before the width: width 1 with interval 255 gives 00 FF 01.
    QTest::addColumn<QByteArray>("tail"); // offsets 12 to 20
    QTest::newRow("defaults") << 8 << 40 << false << false << false
                              << QByteArray::fromHex("002808AA6B1E4D9200");
    // Locked is 5A and unlocked AA, so the flag is not a plain 0 or 1 like the byte order and the
    // password switch.
    QTest::newRow("locked, in force, high first")
        << 8 << 40 << true << true << true << QByteArray::fromHex("0128085A6B1E4D9201");
    QTest::newRow("extremes") << 1 << 255 << false << false << false
                              << QByteArray::fromHex("00FF01AA6B1E4D9200");
}

void TestCardConfiguration::pulseLockOrderAndPassword()
{
    QFETCH(int, width);
    QFETCH(int, interval);
    QFETCH(bool, locked);
    QFETCH(bool, highFirst);
    QFETCH(bool, passwordEnabled);
    QFETCH(QByteArray, tail);
    // These nine bytes must be the same for either source.
    for (const DataSource source : {DataSource::SerialNumber, DataSource::Block}) {
        CardConfiguration c = windowStart();
        c.source = source;
        c.pulse = PulseChoice::Custom;
        c.pulseWidth = width;
        c.pulseInterval = interval;
        c.locked = locked;
        c.byteOrder = highFirst ? ByteOrder::HighFirst : ByteOrder::LowFirst;
        c.passwordEnabled = passwordEnabled;
        // Typed in lower case on purpose; the expected bytes are the same as for upper case.
        c.password = "6b1e4d92";
        const QByteArray record = recordOf(c);
        QCOMPARE(record.size(), Protocol::ConfigRecordSize);
        QCOMPARE(record.mid(RecordOffset::ByteOrder), tail);
    }
}

// The window never holds such values, but nothing it reads may overflow (the sanitizer build
// fails on it).
void TestCardConfiguration::extremeValuesStayDefined()
{
    // Multiplying INT_MAX by the blocks per sector would overflow an int, as would adding to it.
    // First and last are equal, so the range check passes and the values get as far as the
    // encoding; only the record's size is checked.
    for (const int v : {INT_MAX, INT_MIN, -1}) {
        CardConfiguration c = fromBlock();
        c.sector = c.block = c.pulseWidth = c.pulseInterval = v;
        c.firstByte = v;
        c.lastByte = v;
        QCOMPARE(recordOf(c).size(), Protocol::ConfigRecordSize);
    }
}

void TestCardConfiguration::everyValidConfigurationComesBackFromItsRecord_data()
{
    QTest::addColumn<CardConfiguration>("config");
    for (const OutputFormat& format : outputFormats()) {
        CardConfiguration c = withPassword();
        // The row keeps this address after the function returns, so outputFormats() has to hand
        // out objects that outlive the call.
        c.format = &format;
        QTest::newRow(format.name) << c;
    }
    // These sit at the edges of the layout: the last sector of the S50, the last with 4 blocks,
    // the first with 16, and the last of all.
    for (const auto& [sector, block] : {std::pair{0, 0}, {15, 3}, {31, 3}, {32, 0}, {39, 15}}) {
        CardConfiguration c = fromBlock(sector, block);
        c.keyType = KeyType::B;
        // 11 to 15 is the widest forward range allowed, and neither half of its byte is zero, so
        // swapped halves would show.
        c.firstByte = 11;
        c.lastByte = 15;
        QTest::addRow("sector %d block %d", sector, block) << c;
    }
    CardConfiguration reversed = fromBlock(3, 1);
    reversed.firstByte = 10;
    reversed.lastByte = 2;
    QTest::newRow("range ending before its start") << reversed;
    CardConfiguration custom = withPassword();
    custom.pulse = PulseChoice::Custom;
    custom.pulseWidth = 1;
    custom.pulseInterval = 255;
    custom.byteOrder = ByteOrder::HighFirst;
    custom.locked = true;
    custom.passwordEnabled = true;
    QTest::newRow("custom pulse, high first, locked, password on") << custom;
}

void TestCardConfiguration::everyValidConfigurationComesBackFromItsRecord()
{
    QFETCH(CardConfiguration, config);
    const Result<QByteArray, ConfigRejection> record = encodeCardConfiguration(config);
    QVERIFY(record.ok());
    QCOMPARE(record->size(), Protocol::ConfigRecordSize);
    const Result<CardConfiguration, RecordDecodeFault> back = decodeCardConfiguration(*record);
    QVERIFY(back.ok());
    // The whole configuration is compared, so a row may not set a field that its record does not
    // carry, such as a key with the serial number.
    QVERIFY(*back == config);
}

void TestCardConfiguration::recordsThatNoConfigurationMakes_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<RecordFault>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("sector");
    const QByteArray good = QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200");
    // A valid record read from a block: sector byte 21 is 33, and block byte 91 is 145 = 128+16+1,
    // block 1 of that sector. Rows that need a block as the source start from this one.
    const QByteArray block = QByteArray::fromHex("FE08219100112233445566FB000101AA6B1E4D9201");
    // The record is taken by value, so each row changes its own copy by a single byte and the
    // fault has one cause.
    const auto with = [](QByteArray r, int offset, int value) {
        r[offset] = char(value);
        return r;
    };
    QTest::newRow("20 bytes") << good.left(20) << RecordFault::WrongSize << 20 << 0;
    QTest::newRow("data mode 02") << with(good, 0, 0x02) << RecordFault::UnknownDataMode << 0x02 << 0;
    QTest::newRow("format 03") << with(good, 1, 0x03) << RecordFault::UnknownOutputFormat << 0x03 << 0;
    // A serial number record must have its block fields at their fixed values: sector 0 here, and
    // range 40 in the next row. The fault does not report the byte found.
    QTest::newRow("serial number with a sector")
        << with(good, 2, 0x01) << RecordFault::SerialNumberExtras << 0 << 0;
    QTest::newRow("serial number with range 41")
        << with(good, 11, 0x41) << RecordFault::SerialNumberExtras << 0 << 0;
    // 40 is one past the last sector, 39. The number is reported as the sector, and value stays 0.
    QTest::newRow("sector 40") << with(block, 2, 40) << RecordFault::SectorOnNoCard << 0 << 40;
    // Sector 33 covers block bytes 144 to 159, so 12 lies outside it. The encoder would write 12
    // for sector 0 block 12, but decoding wants the two bytes to agree.
    QTest::newRow("block 12 in sector 33")
        << with(block, 3, 12) << RecordFault::BlockOutsideSector << 12 << 33;
    QTest::newRow("key type 02") << with(block, 4, 0x02) << RecordFault::UnknownKeyType << 0x02 << 0;
    QTest::newRow("byte order 02") << with(good, 12, 0x02) << RecordFault::UnknownByteOrder << 0x02 << 0;
    // Interval and width share one fault, which does not tell which of them was zero.
    QTest::newRow("interval 0") << with(good, 13, 0) << RecordFault::ZeroPulse << 0 << 0;
    QTest::newRow("width 0") << with(good, 14, 0) << RecordFault::ZeroPulse << 0 << 0;
    // 00 is refused rather than read as unlocked, since the flag knows AA and 5A.
    QTest::newRow("lock flag 00") << with(good, 15, 0x00) << RecordFault::UnknownLockFlag << 0x00 << 0;
    QTest::newRow("password switch 02")
        << with(good, 20, 0x02) << RecordFault::UnknownPasswordSwitch << 0x02 << 0;
}

void TestCardConfiguration::recordsThatNoConfigurationMakes()
{
    QFETCH(QByteArray, record);
    QFETCH(RecordFault, fault);
    QFETCH(int, value);
    QFETCH(int, sector);
    const Result<CardConfiguration, RecordDecodeFault> decoded = decodeCardConfiguration(record);
    QVERIFY(!decoded.ok());
    QCOMPARE(decoded.fault().fault, fault);
    QCOMPARE(decoded.fault().value, value);
    QCOMPARE(decoded.fault().sector, sector);
}

void TestCardConfiguration::maskedSecretsAreNotJudged()
{
    // A logged record's key and password digits are masked; they read back as zeros.
    const QByteArray masked = QByteArray::fromHex("FE0821910000000000000040000101AA0000000000");
    const Result<CardConfiguration, RecordDecodeFault> decoded = decodeCardConfiguration(masked);
    QVERIFY(decoded.ok());
    // The card is worked out from the sector: 33 is beyond the 16 sectors of the S50, so it must
    // be the S70. The block is 145-144 = 1.
    QCOMPARE(decoded->card->nameText(), QStringLiteral("S70"));
    QCOMPARE(decoded->sector, 33);
    QCOMPARE(decoded->block, 1);
}

// No window system is needed, so the test also runs on a machine without a display.
QTEST_GUILESS_MAIN(TestCardConfiguration)
#include "tst_cardconfiguration.moc"
