// What the simulated writer says a reader sends.
#include "protocol/cardconfiguration.h"
#include "protocol/configrecord.h"
#include "tests/support/recordfixtures.h"
#include "tools/words/readerwords.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

namespace {

QByteArray windowRecord()
{
    return encodeCardConfiguration(windowDefaults()).value();
}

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
    void summaryNamesFrameAndSharing();
    void serialNumberOutputLineSaysWhatOrWhyNot_data();
    void serialNumberOutputLineSaysWhatOrWhyNot();
};

void TestReaderWords::summaryNamesFrameAndSharing()
{
    const QByteArray uid = QByteArray::fromHex("E43AC9D2");
    QCOMPARE(readerOutputSummary(readerOutput(*outputFormatByName("wiegand26"), uid, ByteOrder::LowFirst)),
             QStringLiteral("Wiegand 26 (韦根26), low-first: frame 0x19275C9 (facility 201, card 15076); "
                            "256 cards share each number"));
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
    QTest::newRow("block data")
        << blockRecord() << uid
        << "reader output for E4 3A C9 D2: none: the configuration outputs bytes 0 to 4 "
           "of the block (Mode1), not the serial number";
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

    QCOMPARE(serialNumberOutputLine(record, serialNumber), line);
}

QTEST_GUILESS_MAIN(TestReaderWords)
#include "tst_readerwords.moc"
