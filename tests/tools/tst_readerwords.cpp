// SPDX-License-Identifier: GPL-3.0-or-later
// What the tools say a reader sends, and why no output is known.
#include "protocol/cardconfiguration.h"
#include "protocol/configrecord.h"
#include "tests/support/recordfixtures.h"
#include "tools/words/readerwords.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

// Checks what the tools say a reader outputs for a card, and the reason given when no output can
// be told. One table covers the wording of single configuration faults. The later tests go through
// the real encoder and output calculation, from a record and a serial number to the finished line.
// Their expected numbers therefore depend on the protocol code and on the fixture defaults as well
// as on the wording.
Q_DECLARE_METATYPE(Vorquell::ReaderConfigFault)

namespace {

// The result is unwrapped without a check, so windowDefaults() has to stay a configuration that
// encodes without error.
QByteArray windowRecord()
{
    return encodeCardConfiguration(windowDefaults()).value();
}

// Differs from the defaults only in source and sector. The byte range is left alone, and the
// "block data" row relies on it being 0 to 4.
QByteArray blockRecord()
{
    CardConfiguration c = windowDefaults();
    c.source = DataSource::Block;
    c.sector = 3;
    return encodeCardConfiguration(c).value();
}

} // namespace

class TestReaderWords : public QObject
{
    Q_OBJECT

private slots:
    void faults_data();
    void faults();
    void summaryNamesFrameAndSharing();
    void serialNumberOutputLineSaysWhatOrWhyNot_data();
    void serialNumberOutputLineSaysWhatOrWhyNot();
};

void TestReaderWords::faults_data()
{
    QTest::addColumn<ReaderConfigFault>("fault");
    QTest::addColumn<QString>("text");
    using F = ReaderConfigFault;
    QTest::newRow("no format") << F{F::NoFormat, 0, 0, 0} << "no output format";
    // The members after the kind are a value, then the first and last byte. A block's bytes are
    // numbered 0 to 15, so a last byte of 16 is just outside.
    QTest::newRow("range outside the block")
        << F{F::RangeOutsideBlock, 0, 14, 16} << "bytes 14 to 16 of the block: a block has bytes 0 to 15";
    QTest::newRow("range reversed") << F{F::RangeReversed, 0, 3, 1}
                                    << "bytes 3 to 1 of the block: the last before the first; what a reader "
                                       "sends then is not known";
    // The count is passed in beside the range: 5 - 0 + 1 = 6 bytes, one more than a reader
    // outputs.
    QTest::newRow("range too long") << F{F::RangeTooLong, 6, 0, 5}
                                    << "bytes 0 to 5 of the block: 6 bytes, more than the 5 a reader outputs";
    QTest::newRow("record size") << F{F::RecordSize, 20, 0, 0} << "20 bytes; a record has 21";
    QTest::newRow("data mode") << F{F::UnknownDataMode, 0x00, 0, 0}
                               << "data mode 0x00 is neither Mode0 (0x01) nor Mode1 (0xFE)";
    QTest::newRow("format code") << F{F::UnknownFormatCode, 0x03, 0, 0}
                                 << "output format code 0x03 is none of the readers' formats";
    QTest::newRow("byte order")
        << F{F::UnknownByteOrder, 0x02, 0, 0}
        << "byte order 0x02 is neither low byte first (0x00) nor high byte first (0x01)";
    // The kind names what the configuration outputs, not what the caller asked for:
    // WantsSerialNumber is the answer to someone who expected block data. WantsBlock below is the
    // reverse, and carries the range because its text shows it.
    QTest::newRow("block for a serial number")
        << F{F::WantsSerialNumber, 0, 0, 0}
        << "the configuration outputs the card's serial number (Mode0), not data from a block";
    QTest::newRow("serial number for a block")
        << F{F::WantsBlock, 0, 2, 5}
        << "the configuration outputs bytes 2 to 5 of the block (Mode1), not the serial number";
    QTest::newRow("double-size serial number")
        << F{F::DoubleSerialNumber, 7, 0, 0}
        << "7 bytes: a double-size serial number; these conventions cover the 4-byte serial number";
    QTest::newRow("serial number size")
        << F{F::SerialNumberSize, 3, 0, 0} << "3 bytes; a serial number has 4";
    QTest::newRow("block size") << F{F::BlockSize, 15, 0, 0} << "15 bytes; a block has 16";
}

void TestReaderWords::faults()
{
    QFETCH(ReaderConfigFault, fault);
    QFETCH(QString, text);
    QCOMPARE(readerConfigFaultText(fault), text);
}

void TestReaderWords::summaryNamesFrameAndSharing()
{
    const QByteArray uid = QByteArray::fromHex("E43AC9D2");
    // Low byte first, the serial number reads as 0xD2C93AE4. Wiegand 26 keeps the low 24 bits:
    // 0xC9 = 201 is the facility and 0x3AE4 = 15076 the card. Leading even parity 0 and trailing
    // odd parity 1 around 0xC93AE4 make the frame 0x19275C9. The dropped byte 0xD2 can take 256
    // values, hence the cards that share a number.
    QCOMPARE(readerOutputSummary(readerOutput(*outputFormatByName("wiegand26"), uid, ByteOrder::LowFirst)),
             QStringLiteral("Wiegand 26 (韦根26), low-first: frame 0x19275C9 (facility 201, card 15076); "
                            "256 cards share each number"));
    // This format uses all 32 bits, and 0xD2C93AE4 is 3536403172 in decimal. No byte is dropped,
    // so no note about sharing is expected.
    QCOMPARE(readerOutputSummary(readerOutput(*outputFormatByName("aba-8h10d"), uid, ByteOrder::LowFirst)),
             QStringLiteral("ABA 8H->10D (8H转10D), low-first: 3536403172"));
}

void TestReaderWords::serialNumberOutputLineSaysWhatOrWhyNot_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("serialNumber");
    QTest::addColumn<QString>("line");

    const QByteArray uid = QByteArray::fromHex("E43AC9D2");
    QTest::newRow("the window's defaults") << windowRecord() << uid
                                           << "reader output for E4 3A C9 D2: Wiegand 26 (韦根26), "
                                              "low-first: frame 0x19275C9 (facility 201, card "
                                              "15076); 256 cards share each number";
    // A valid configuration for block data gives "none:", as the serial number is not what it
    // outputs. The next row expects "not known:" because its format code cannot be interpreted.
    QTest::newRow("block data")
        << blockRecord() << uid
        << "reader output for E4 3A C9 D2: none: the configuration outputs bytes 0 to 4 "
           "of the block (Mode1), not the serial number";
    // Only the format byte is changed, and after encoding, so the rest of the record stays valid
    // and the format is the one possible cause of the fault.
    QByteArray unknown = windowRecord();
    unknown[RecordOffset::OutputFormat] = '\x03';
    QTest::newRow("unknown format") << unknown << uid
                                    << "reader output for E4 3A C9 D2: not known: output format code 0x03 is "
                                       "none of the readers' formats";
}

void TestReaderWords::serialNumberOutputLineSaysWhatOrWhyNot()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, serialNumber);
    QFETCH(QString, line);

    // The line repeats the serial number in the order the bytes were given, whatever byte order
    // the record sets for the output.
    QCOMPARE(serialNumberOutputLine(record, serialNumber), line);
}

QTEST_GUILESS_MAIN(TestReaderWords)
#include "tst_readerwords.moc"
