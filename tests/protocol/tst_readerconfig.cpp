#include "protocol/configrecord.h"
#include "protocol/readerconfig.h"
#include "tests/support/recordfixtures.h"
#include "tools/words/readerwords.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

Q_DECLARE_METATYPE(Vorquell::ByteOrder)
Q_DECLARE_METATYPE(Vorquell::DataSource)
Q_DECLARE_METATYPE(Vorquell::CardConfiguration)

namespace {

CardConfiguration fromBlockBytes(int first, int last)
{
    CardConfiguration c = windowDefaults();
    c.source = DataSource::Block;
    c.sector = 3;
    c.firstByte = first;
    c.lastByte = last;
    return c;
}

QByteArray recordOf(const CardConfiguration& c)
{
    return encodeCardConfiguration(c).value();
}

QByteArray windowRecord()
{
    return recordOf(windowDefaults());
}

ReaderConfig config(DataSource source, int first = 0, int last = 4)
{
    ReaderConfig c;
    c.format = outputFormatByName("wiegand26");
    c.source = source;
    c.firstByte = first;
    c.lastByte = last;
    return c;
}

} // namespace

class TestReaderConfig : public QObject
{
    Q_OBJECT

private slots:
    void configurationAndItsRecordGiveOneReaderConfig_data();
    void configurationAndItsRecordGiveOneReaderConfig();
    void valuesWithoutKnownOutputAreRefused_data();
    void valuesWithoutKnownOutputAreRefused();
    void cardDataIsTakenAsConfigured_data();
    void cardDataIsTakenAsConfigured();
};

void TestReaderConfig::configurationAndItsRecordGiveOneReaderConfig_data()
{
    QTest::addColumn<CardConfiguration>("configuration");
    QTest::addColumn<QString>("format");
    QTest::addColumn<ByteOrder>("order");
    QTest::addColumn<DataSource>("source");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("error");

    QTest::newRow("the window's defaults")
        << windowDefaults() << "wiegand26" << ByteOrder::LowFirst << DataSource::SerialNumber << 0 << 4 << "";
    CardConfiguration aba = fromBlockBytes(11, 15);
    aba.format = outputFormatByName("aba-4h2h8d");
    aba.byteOrder = ByteOrder::HighFirst;
    QTest::newRow("ABA 4H+2H->8D, high first, bytes 11 to 15")
        << aba << "aba-4h2h8d" << ByteOrder::HighFirst << DataSource::Block << 11 << 15 << "";
    CardConfiguration w42 = fromBlockBytes(0, 0);
    w42.format = outputFormatByName("wiegand42");
    QTest::newRow("Wiegand 42, one byte")
        << w42 << "wiegand42" << ByteOrder::LowFirst << DataSource::Block << 0 << 0 << "";
    // The serial number's record carries bytes 0 to 4, whatever the range lists show.
    CardConfiguration serial = windowDefaults();
    serial.firstByte = 9;
    serial.lastByte = 3;
    QTest::newRow("serial number with a range of no use")
        << serial << "wiegand26" << ByteOrder::LowFirst << DataSource::SerialNumber << 0 << 4 << "";
    // The window accepts this range; what a reader makes of it is not known.
    QTest::newRow("last byte before the first")
        << fromBlockBytes(10, 2) << "wiegand26" << ByteOrder::LowFirst << DataSource::Block << 10 << 2
        << "bytes 10 to 2 of the block: the last before the first";
}

// The window and a profile go from the configuration, a logged frame from its record: both ways
// give the same.
void TestReaderConfig::configurationAndItsRecordGiveOneReaderConfig()
{
    QFETCH(CardConfiguration, configuration);
    QFETCH(QString, format);
    QFETCH(ByteOrder, order);
    QFETCH(DataSource, source);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, error);

    const ReaderConfig direct = readerConfig(configuration);
    const Result<ReaderConfig, ReaderConfigFault> fromRecord =
        readerConfigFromRecord(recordOf(configuration));
    const Result<void, ReaderConfigFault> known = checkReaderConfig(direct);
    QCOMPARE(known.ok(), fromRecord.ok());
    if (!known.ok())
        QCOMPARE(known.fault(), fromRecord.fault());
    const QString said = fromRecord.ok() ? QString() : readerConfigFaultText(fromRecord.fault());
    QVERIFY2(error.isEmpty() ? fromRecord.ok() : said.startsWith(error), qPrintable(said));
    QList<ReaderConfig> configs{direct};
    if (fromRecord.ok()) {
        configs << *fromRecord;
    } else { // a refused record names the range it refuses
        QCOMPARE(fromRecord.fault().firstByte, first);
        QCOMPARE(fromRecord.fault().lastByte, last);
    }
    for (const ReaderConfig& r : configs) {
        QCOMPARE(QString(r.format->name), format);
        QCOMPARE(r.order, order);
        QCOMPARE(r.source, source);
        QCOMPARE(r.firstByte, first);
        QCOMPARE(r.lastByte, last);
    }
}

void TestReaderConfig::valuesWithoutKnownOutputAreRefused_data()
{
    QTest::addColumn<int>("offset"); // -1: cut the record short
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("error");

    QTest::newRow("data mode") << int(RecordOffset::DataMode) << 0x00
                               << "data mode 0x00 is neither Mode0 (0x01) nor Mode1 (0xFE)";
    QTest::newRow("format code") << int(RecordOffset::OutputFormat) << 0x03
                                 << "output format code 0x03 is none of the readers' formats";
    QTest::newRow("byte order")
        << int(RecordOffset::ByteOrder) << 0x02
        << "byte order 0x02 is neither low byte first (0x00) nor high byte first (0x01)";
    QTest::newRow("six block bytes")
        << int(RecordOffset::DataRange) << 0x50
        << "bytes 0 to 5 of the block: 6 bytes, more than the 5 a reader outputs";
    QTest::newRow("short record") << -1 << 0 << "20 bytes; a record has 21";
}

void TestReaderConfig::valuesWithoutKnownOutputAreRefused()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, error);

    QByteArray record = windowRecord();
    record[RecordOffset::DataMode] = char(RecordValue::Mode1); // so the range counts
    if (offset < 0)
        record.chop(1);
    else
        record[offset] = char(value);
    const Result<ReaderConfig, ReaderConfigFault> read = readerConfigFromRecord(record);
    QVERIFY(!read.ok());
    QCOMPARE(readerConfigFaultText(read.fault()), error);
}

void TestReaderConfig::cardDataIsTakenAsConfigured_data()
{
    QTest::addColumn<ReaderConfig>("config");
    QTest::addColumn<DataSource>("given");
    QTest::addColumn<QByteArray>("cardData");
    QTest::addColumn<QByteArray>("taken");
    QTest::addColumn<QString>("error");

    const QByteArray block = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
    const auto serial = DataSource::SerialNumber;
    const auto fromBlock = DataSource::Block;
    QTest::newRow("serial number as read") << config(serial) << serial << QByteArray::fromHex("E43AC9D2")
                                           << QByteArray::fromHex("E43AC9D2") << "";
    QTest::newRow("bytes 11 to 15 of a block")
        << config(fromBlock, 11, 15) << fromBlock << block << QByteArray::fromHex("0B0C0D0E0F") << "";
    QTest::newRow("one byte of a block")
        << config(fromBlock, 7, 7) << fromBlock << block << QByteArray::fromHex("07") << "";
    QTest::newRow("7-byte serial number")
        << config(serial) << serial << QByteArray(7, '\x11') << QByteArray()
        << "7 bytes: a double-size serial number; these conventions cover the 4-byte serial number";
    QTest::newRow("3-byte serial number") << config(serial) << serial << QByteArray(3, '\x11') << QByteArray()
                                          << "3 bytes; a serial number has 4";
    QTest::newRow("15-byte block") << config(fromBlock) << fromBlock << block.left(15) << QByteArray()
                                   << "15 bytes; a block has 16";
    QTest::newRow("block for a serial-number configuration")
        << config(serial) << fromBlock << block << QByteArray()
        << "the configuration outputs the card's serial number (Mode0), not data from a block";
    QTest::newRow("serial number for a block configuration")
        << config(fromBlock, 2, 5) << serial << QByteArray::fromHex("E43AC9D2") << QByteArray()
        << "the configuration outputs bytes 2 to 5 of the block (Mode1), not the serial number";
    QTest::newRow("range past the block") << config(fromBlock, 14, 16) << fromBlock << block << QByteArray()
                                          << "bytes 14 to 16 of the block: a block has bytes 0 to 15";
    QTest::newRow("range backwards") << config(fromBlock, 3, 1) << fromBlock << block << QByteArray()
                                     << "bytes 3 to 1 of the block: the last before the first; what a reader "
                                        "sends then is not known";
}

void TestReaderConfig::cardDataIsTakenAsConfigured()
{
    QFETCH(ReaderConfig, config);
    QFETCH(DataSource, given);
    QFETCH(QByteArray, cardData);
    QFETCH(QByteArray, taken);
    QFETCH(QString, error);

    const Result<QByteArray, ReaderConfigFault> t = takeBytes(config, given, cardData);
    QCOMPARE(t.ok() ? QString() : readerConfigFaultText(t.fault()), error);
    QCOMPARE(t.ok() ? t->toHex() : QByteArray(), taken.toHex());
}

QTEST_GUILESS_MAIN(TestReaderConfig)
#include "tst_readerconfig.moc"
