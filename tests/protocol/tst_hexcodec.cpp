#include "hexcodec.h"

#include <QTest>

class TestHexCodec : public QObject
{
    Q_OBJECT

private slots:
    void hexToBytesPairsFromEachRun_data();
    void hexToBytesPairsFromEachRun();
    void bytesToHexWritesSpacedUpperCasePairs_data();
    void bytesToHexWritesSpacedUpperCasePairs();
    void everyByteValueRoundTrips();
    void isHexStringAcceptsOnlyDigits_data();
    void isHexStringAcceptsOnlyDigits();
};

void TestHexCodec::hexToBytesPairsFromEachRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lone digit") << "2" << QByteArray::fromHex("02");
    QTest::newRow("one pair") << "06" << QByteArray::fromHex("06");
    QTest::newRow("unspaced") << "AA2015" << QByteArray::fromHex("AA2015");
    QTest::newRow("lower case") << "aa2015" << QByteArray::fromHex("AA2015");
    QTest::newRow("spaced") << "AA 20 15" << QByteArray::fromHex("AA2015");
    QTest::newRow("mixed separators") << "AA  20,15" << QByteArray::fromHex("AA2015");
    QTest::newRow("odd run ends alone") << "ABC" << QByteArray::fromHex("AB0C");
    QTest::newRow("lone digit then pair") << "A BC" << QByteArray::fromHex("0ABC");
    QTest::newRow("letter past F separates") << "1G2" << QByteArray::fromHex("0102");
    QTest::newRow("no prefix notation") << "0x12" << QByteArray::fromHex("0012");
    QTest::newRow("leading blank") << " 7" << QByteArray::fromHex("07");
    QTest::newRow("trailing blank") << "AA " << QByteArray::fromHex("AA");
    QTest::newRow("trailing blanks") << "AA   " << QByteArray::fromHex("AA");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("only blank") << " " << QByteArray();
    QTest::newRow("only separators") << "--" << QByteArray();
    QTest::newRow("NUL separates") << QString::fromUtf16(u"1\0002", 3) << QByteArray::fromHex("0102");
    QTest::newRow("non-ASCII separates") << QString::fromUtf8("1é2") << QByteArray::fromHex("0102");
    QTest::newRow("full-width digit is no digit") << QString::fromUtf8("１2") << QByteArray::fromHex("02");
    QTest::newRow("frame text") << "AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03"
                                << QByteArray::fromHex(
                                       "AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03");
}

void TestHexCodec::hexToBytesPairsFromEachRun()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString before = text;
    QCOMPARE(HexToBytes(text), bytes);
    QCOMPARE(text, before);
}

void TestHexCodec::bytesToHexWritesSpacedUpperCasePairs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("one byte") << QByteArray::fromHex("02") << "02";
    QTest::newRow("three bytes") << QByteArray::fromHex("AA2015") << "AA 20 15";
    QTest::newRow("leading zero and FF") << QByteArray::fromHex("0AFF") << "0A FF";
    QTest::newRow("zero byte") << QByteArray(1, '\0') << "00";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestHexCodec::bytesToHexWritesSpacedUpperCasePairs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(BytesToHex(bytes), text);
}

void TestHexCodec::everyByteValueRoundTrips()
{
    QByteArray all;
    for (int v = 0; v < 256; ++v)
        all.append(static_cast<char>(v));
    const QString text = BytesToHex(all);
    QCOMPARE(text.size(), 3 * 256 - 1);
    QCOMPARE(HexToBytes(text), all);
    for (int v = 0; v < 256; ++v) {
        const QByteArray one(1, static_cast<char>(v));
        QCOMPARE(HexToBytes(BytesToHex(one)), one);
    }
}

void TestHexCodec::isHexStringAcceptsOnlyDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("lower case") << "00ff" << true;
    QTest::newRow("all digits") << "0123456789ABCDEFabcdef" << true;
    QTest::newRow("blank") << "0A FF" << false;
    QTest::newRow("prefix") << "0x12" << false;
    QTest::newRow("G") << "G" << false;
    QTest::newRow("non-ASCII") << QString::fromUtf8("12é") << false;
}

void TestHexCodec::isHexStringAcceptsOnlyDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QCOMPARE(IsHexString(text), hex);
}

QTEST_GUILESS_MAIN(TestHexCodec)
#include "tst_hexcodec.moc"
