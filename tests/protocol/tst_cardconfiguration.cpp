#include "protocol/cardconfiguration.h"

#include <QTest>

using namespace Vorquell;

Q_DECLARE_METATYPE(Vorquell::RecordFault)
Q_DECLARE_METATYPE(Vorquell::CardConfiguration)

namespace {

// The serial number's record carries no key: a key given with it does not come back.
CardConfiguration withPassword()
{
    CardConfiguration c;
    c.password = "6B1E4D92";
    return c;
}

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

} // namespace

class TestCardConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void everyValidConfigurationComesBackFromItsRecord_data();
    void everyValidConfigurationComesBackFromItsRecord();
    void recordsThatNoConfigurationMakes_data();
    void recordsThatNoConfigurationMakes();
    void maskedSecretsAreNotJudged();
};

void TestCardConfiguration::everyValidConfigurationComesBackFromItsRecord_data()
{
    QTest::addColumn<CardConfiguration>("config");
    for (const OutputFormat& format : outputFormats()) {
        CardConfiguration c = withPassword();
        c.format = &format;
        QTest::newRow(format.name) << c;
    }
    for (const auto& [sector, block] : {std::pair{0, 0}, {15, 3}, {31, 3}, {32, 0}, {39, 15}}) {
        CardConfiguration c = fromBlock(sector, block);
        c.keyType = KeyType::B;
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
    QVERIFY(*back == config);
}

void TestCardConfiguration::recordsThatNoConfigurationMakes_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<RecordFault>("fault");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("sector");
    const QByteArray good = QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200");
    const QByteArray block = QByteArray::fromHex("FE08219100112233445566FB000101AA6B1E4D9201");
    const auto with = [](QByteArray r, int offset, int value) {
        r[offset] = char(value);
        return r;
    };
    QTest::newRow("20 bytes") << good.left(20) << RecordFault::WrongSize << 20 << 0;
    QTest::newRow("data mode 02") << with(good, 0, 0x02) << RecordFault::UnknownDataMode << 0x02 << 0;
    QTest::newRow("format 03") << with(good, 1, 0x03) << RecordFault::UnknownOutputFormat << 0x03 << 0;
    QTest::newRow("serial number with a sector")
        << with(good, 2, 0x01) << RecordFault::SerialNumberExtras << 0 << 0;
    QTest::newRow("serial number with range 41")
        << with(good, 11, 0x41) << RecordFault::SerialNumberExtras << 0 << 0;
    QTest::newRow("sector 40") << with(block, 2, 40) << RecordFault::SectorOnNoCard << 0 << 40;
    QTest::newRow("block 12 in sector 33")
        << with(block, 3, 12) << RecordFault::BlockOutsideSector << 12 << 33;
    QTest::newRow("key type 02") << with(block, 4, 0x02) << RecordFault::UnknownKeyType << 0x02 << 0;
    QTest::newRow("byte order 02") << with(good, 12, 0x02) << RecordFault::UnknownByteOrder << 0x02 << 0;
    QTest::newRow("interval 0") << with(good, 13, 0) << RecordFault::ZeroPulse << 0 << 0;
    QTest::newRow("width 0") << with(good, 14, 0) << RecordFault::ZeroPulse << 0 << 0;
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
    QCOMPARE(decoded->card->nameText(), QStringLiteral("S70"));
    QCOMPARE(decoded->sector, 33);
    QCOMPARE(decoded->block, 1);
}

QTEST_GUILESS_MAIN(TestCardConfiguration)
#include "tst_cardconfiguration.moc"
