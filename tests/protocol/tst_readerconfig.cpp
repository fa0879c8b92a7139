// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configrecord.h"
#include "protocol/readerconfig.h"
#include "tests/support/protocolfaultdebug.h"
#include "tests/support/recordfixtures.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

// Checks how a card configuration, or the record encoded from it, becomes a ReaderConfig, and
// which bytes of a card that configuration then takes. readerConfig converts without judging and
// checkReaderConfig judges afterwards, while readerConfigFromRecord does both on the bytes of a
// record. takeBytes then picks from the data of a card and can still refuse it. Most expectations
// are stated as a Refusal: empty means accepted, otherwise it holds the exact fault with its
// numbers. The types are declared at global scope, as the macro requires, so that test columns can
// hold them.
Q_DECLARE_METATYPE(Vorquell::ByteOrder)
Q_DECLARE_METATYPE(Vorquell::DataSource)
Q_DECLARE_METATYPE(Vorquell::CardConfiguration)
Q_DECLARE_METATYPE(Vorquell::ReaderConfigFault)

using Refusal = std::optional<Vorquell::ReaderConfigFault>;
Q_DECLARE_METATYPE(Refusal)

namespace {

// Changes only what a block source needs, so the rest of a row's configuration stays at the
// window's defaults. The range is not checked here, and 10 to 2 is passed on as given.
CardConfiguration fromBlockBytes(int first, int last)
{
    CardConfiguration c = windowDefaults();
    c.source = DataSource::Block;
    c.sector = 3;
    c.firstByte = first;
    c.lastByte = last;
    return c;
}

// Takes the encoder's value without looking for a failure, so it is meant for configurations that
// the encoder accepts. A reversed range is among them.
QByteArray recordOf(const CardConfiguration& c)
{
    return encodeCardConfiguration(c).value();
}

QByteArray windowRecord()
{
    return recordOf(windowDefaults());
}

// The default range of five bytes is acceptable for a block, so a row about another fault is not
// refused for its range.
ReaderConfig config(DataSource source, int first = 0, int last = 4)
{
    ReaderConfig c;
    c.format = outputFormatByName("wiegand26");
    c.source = source;
    c.firstByte = first;
    c.lastByte = last;
    return c;
}

ReaderConfigFault valueFault(ReaderConfigFault::Kind kind, int value)
{
    return {kind, value, 0, 0};
}

ReaderConfigFault rangeFault(ReaderConfigFault::Kind kind, int first, int last)
{
    return {kind, 0, first, last};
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
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("the window's defaults") << windowDefaults() << "wiegand26" << ByteOrder::LowFirst
                                           << DataSource::SerialNumber << 0 << 4 << Refusal();
    CardConfiguration aba = fromBlockBytes(11, 15);
    aba.format = outputFormatByName("aba-4h2h8d");
    aba.byteOrder = ByteOrder::HighFirst;
    QTest::newRow("ABA 4H+2H->8D, high first, bytes 11 to 15")
        << aba << "aba-4h2h8d" << ByteOrder::HighFirst << DataSource::Block << 11 << 15 << Refusal();
    CardConfiguration w42 = fromBlockBytes(0, 0);
    w42.format = outputFormatByName("wiegand42");
    QTest::newRow("Wiegand 42, one byte")
        << w42 << "wiegand42" << ByteOrder::LowFirst << DataSource::Block << 0 << 0 << Refusal();
    // The serial number's record carries bytes 0 to 4, whatever the range lists show.
    CardConfiguration serial = windowDefaults();
    // As a block range, 9 to 3 would be refused as reversed. Both ways must give 0 to 4 instead,
    // which shows that the range is not looked at for a serial number.
    serial.firstByte = 9;
    serial.lastByte = 3;
    QTest::newRow("serial number with a range of no use")
        << serial << "wiegand26" << ByteOrder::LowFirst << DataSource::SerialNumber << 0 << 4 << Refusal();
    // The window accepts this range; what a reader makes of it is not known.
    QTest::newRow("last byte before the first")
        << fromBlockBytes(10, 2) << "wiegand26" << ByteOrder::LowFirst << DataSource::Block << 10 << 2
        << Refusal(rangeFault(ReaderConfigFault::RangeReversed, 10, 2));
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
    QFETCH(Refusal, refusal);

    const ReaderConfig direct = readerConfig(configuration);
    const Result<ReaderConfig, ReaderConfigFault> fromRecord =
        readerConfigFromRecord(recordOf(configuration));
    // The direct way gives a configuration even for values that are refused, so its verdict has to
    // be asked for separately. The record way returns the fault in place of a configuration, and
    // both must name the same one.
    const Result<void, ReaderConfigFault> known = checkReaderConfig(direct);
    QCOMPARE(known.ok() ? Refusal() : known.fault(), refusal);
    QCOMPARE(fromRecord.ok() ? Refusal() : fromRecord.fault(), refusal);
    // The direct configuration is compared even when it is refused, so the row with 10 to 2 also
    // checks that both numbers arrive unchanged. The one from the record joins only if it exists.
    QList<ReaderConfig> configs{direct};
    if (fromRecord.ok())
        configs << *fromRecord;
    for (const ReaderConfig& r : configs) {
        QCOMPARE(QString(r.format->name), format);
        QCOMPARE(r.order, order);
        QCOMPARE(r.source, source);
        QCOMPARE(r.firstByte, first);
        QCOMPARE(r.lastByte, last);
    }
}

// A row changes one byte of the record, or cuts it, and expects the fault to report the value
// found. The offsets are cast to int because a value in a row must have exactly the type of its
// column.
void TestReaderConfig::valuesWithoutKnownOutputAreRefused_data()
{
    QTest::addColumn<int>("offset"); // -1: cut the record short
    QTest::addColumn<int>("value");
    QTest::addColumn<ReaderConfigFault>("fault");

    using F = ReaderConfigFault;
    QTest::newRow("data mode") << int(RecordOffset::DataMode) << 0x00 << valueFault(F::UnknownDataMode, 0x00);
    QTest::newRow("format code") << int(RecordOffset::OutputFormat) << 0x03
                                 << valueFault(F::UnknownFormatCode, 0x03);
    QTest::newRow("byte order") << int(RecordOffset::ByteOrder) << 0x02
                                << valueFault(F::UnknownByteOrder, 0x02);
    // The high half of this byte is the last position and the low half the first, so 0x50 means 0
    // to 5. That is six bytes where five are accepted, and the fault carries both the count and
    // the range.
    QTest::newRow("six block bytes") << int(RecordOffset::DataRange) << 0x50
                                     << ReaderConfigFault{F::RangeTooLong, 6, 0, 5};
    QTest::newRow("short record") << -1 << 0 << valueFault(F::RecordSize, 20);
}

void TestReaderConfig::valuesWithoutKnownOutputAreRefused()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(ReaderConfigFault, fault);

    QByteArray record = windowRecord();
    record[RecordOffset::DataMode] = char(RecordValue::Mode1); // so the range counts
    // An offset of -1 is no position in the record, so it is tested before it could be used as an
    // index. The byte is written after Mode1 was stored, which lets the data mode row overwrite
    // that value.
    if (offset < 0)
        record.chop(1);
    else
        record[offset] = char(value);
    const Result<ReaderConfig, ReaderConfigFault> read = readerConfigFromRecord(record);
    QVERIFY(!read.ok());
    QCOMPARE(read.fault(), fault);
}

void TestReaderConfig::cardDataIsTakenAsConfigured_data()
{
    QTest::addColumn<ReaderConfig>("config");
    QTest::addColumn<DataSource>("given");
    QTest::addColumn<QByteArray>("cardData");
    QTest::addColumn<QByteArray>("taken");
    QTest::addColumn<Refusal>("refusal");

    // Each byte holds its own position, so the expected bytes show what was taken: 11 to 15 gives
    // 0B to 0F.
    const QByteArray block = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
    const auto serial = DataSource::SerialNumber;
    const auto fromBlock = DataSource::Block;
    using F = ReaderConfigFault;
    // The configuration says 0 to 4, which is five bytes, yet the four bytes of the serial number
    // are taken whole. The range does not apply to this source.
    QTest::newRow("serial number as read") << config(serial) << serial << QByteArray::fromHex("E43AC9D2")
                                           << QByteArray::fromHex("E43AC9D2") << Refusal();
    QTest::newRow("bytes 11 to 15 of a block")
        << config(fromBlock, 11, 15) << fromBlock << block << QByteArray::fromHex("0B0C0D0E0F") << Refusal();
    QTest::newRow("one byte of a block")
        << config(fromBlock, 7, 7) << fromBlock << block << QByteArray::fromHex("07") << Refusal();
    QTest::newRow("7-byte serial number") << config(serial) << serial << QByteArray(7, '\x11') << QByteArray()
                                          << Refusal(valueFault(F::DoubleSerialNumber, 7));
    QTest::newRow("3-byte serial number") << config(serial) << serial << QByteArray(3, '\x11') << QByteArray()
                                          << Refusal(valueFault(F::SerialNumberSize, 3));
    // The range 0 to 4 would fit into 15 bytes, but a block has to be complete with 16 before a
    // part of it is taken.
    QTest::newRow("15-byte block") << config(fromBlock) << fromBlock << block.left(15) << QByteArray()
                                   << Refusal(valueFault(F::BlockSize, 15));
    QTest::newRow("block for a serial-number configuration")
        << config(serial) << fromBlock << block << QByteArray()
        << Refusal(valueFault(F::WantsSerialNumber, 0));
    // The wrong source is reported ahead of the wrong length: four bytes are no complete block
    // either, yet the fault is WantsBlock, with the range that was asked for.
    QTest::newRow("serial number for a block configuration")
        << config(fromBlock, 2, 5) << serial << QByteArray::fromHex("E43AC9D2") << QByteArray()
        << Refusal(rangeFault(F::WantsBlock, 2, 5));
    // Byte 15 is the last of a block, so 16 lies one past it. Three bytes are few enough, so the
    // length of the range cannot be the cause of the refusal.
    QTest::newRow("range past the block") << config(fromBlock, 14, 16) << fromBlock << block << QByteArray()
                                          << Refusal(rangeFault(F::RangeOutsideBlock, 14, 16));
    QTest::newRow("range backwards") << config(fromBlock, 3, 1) << fromBlock << block << QByteArray()
                                     << Refusal(rangeFault(F::RangeReversed, 3, 1));
}

void TestReaderConfig::cardDataIsTakenAsConfigured()
{
    QFETCH(ReaderConfig, config);
    QFETCH(DataSource, given);
    QFETCH(QByteArray, cardData);
    QFETCH(QByteArray, taken);
    QFETCH(Refusal, refusal);

    const Result<QByteArray, ReaderConfigFault> t = takeBytes(config, given, cardData);
    // The refusal is compared first, so a wrong verdict ends the row here. A refused row expects
    // no bytes, which matches the empty array used below when there is no result to read.
    QCOMPARE(t.ok() ? Refusal() : t.fault(), refusal);
    QCOMPARE(t.ok() ? t->toHex() : QByteArray(), taken.toHex());
}

QTEST_GUILESS_MAIN(TestReaderConfig)
#include "tst_readerconfig.moc"
