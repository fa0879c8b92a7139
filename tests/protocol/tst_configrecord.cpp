/*
 * Checks how BuildConfigRecord turns a set of list indices and typed texts into the 21-byte
 * record, or refuses them with a message. Tests start from defaults() or mode1() and change the
 * choices they are about, so a failure points at those. Accepted records are compared byte by byte
 * through RecordOffset or as a run of hex, while refused ones must carry the expected message and
 * no record. The order of the checks inside the builder is pinned as well.
 */
#include "protocol/configrecord.h"

#include <QTest>
#include <climits>

using namespace Vorquell;

namespace {

// Only the two typed texts are set here; the indices and flags keep the initial values
// ConfigChoices gives them. The tests count on those, for example on a range of 0 to 4 and
// password index 1.
ConfigChoices defaults()
{
    ConfigChoices c;
    c.cardKey = "5D27A9C3E14B";
    c.configPassword = "6B1E4D92";
    return c;
}

// Data mode index 1 makes the builder use the card key, sector, block and range, which Mode0
// replaces with fixed bytes.
ConfigChoices mode1()
{
    ConfigChoices c = defaults();
    c.dataModeIndex = 1;
    return c;
}

// QByteArray holds char, which may be signed: without the cast a byte such as 0xFB could compare
// as -5 instead of 251.
quint8 at(const QByteArray& record, int offset)
{
    return static_cast<quint8>(record.at(offset));
}

} // namespace

class TestConfigRecord : public QObject
{
    Q_OBJECT

private slots:
    void defaultsGiveTheKnownRecord();
    void outputFormatCodes_data();
    void outputFormatCodes();
    void blockNumbering_data();
    void blockNumbering();
    void mode0IgnoresKeyAndRange();
    void mode1CarriesKeyTypedOrder();
    void rangeCheck_data();
    void rangeCheck();
    void rejections_data();
    void rejections();
    void pulseLockOrderAndPassword_data();
    void pulseLockOrderAndPassword();
    void extremeIndicesStayDefined();
};

void TestConfigRecord::defaultsGiveTheKnownRecord()
{
    const ConfigRecordResult r = BuildConfigRecord(defaults());
    QVERIFY(r.accepted());
    // In Mode0 the six key bytes are FF although defaults() supplies a key. The range byte after
    // them is 40, then come byte order, interval, width, lock flag, password and password switch.
    QCOMPARE(r.record, QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200"));
}

// The output mode decides which of the two format indices counts: 0 takes the Wiegand one, 1 the
// ABA one. The rows give the other index varying values, so a builder that read the wrong list
// would produce a different code.
void TestConfigRecord::outputFormatCodes_data()
{
    QTest::addColumn<int>("outMode");
    QTest::addColumn<int>("wiegand");
    QTest::addColumn<int>("aba");
    QTest::addColumn<int>("code");
    QTest::newRow("Wiegand 26") << 0 << 0 << 4 << 0x02;
    QTest::newRow("Wiegand 34") << 0 << 1 << 0 << 0x04;
    QTest::newRow("Wiegand 42") << 0 << 2 << 3 << 0x05;
    QTest::newRow("ABA 6H to 8D") << 1 << 2 << 0 << 0x06;
    QTest::newRow("ABA 6H to 10D") << 1 << 0 << 1 << 0x16;
    QTest::newRow("ABA 8H to 10D") << 1 << 1 << 2 << 0x08;
    QTest::newRow("ABA 4H+2H to 8D") << 1 << 2 << 3 << 0x25;
    QTest::newRow("ABA 4H+2H to 10D") << 1 << 0 << 4 << 0x24;
}

void TestConfigRecord::outputFormatCodes()
{
    QFETCH(int, outMode);
    QFETCH(int, wiegand);
    QFETCH(int, aba);
    QFETCH(int, code);
    ConfigChoices c = defaults();
    c.outModeIndex = outMode;
    c.wiegandIndex = wiegand;
    c.abaIndex = aba;
    const ConfigRecordResult r = BuildConfigRecord(c);
    QVERIFY(r.accepted());
    QCOMPARE(at(r.record, RecordOffset::OutputFormat), code);
}

void TestConfigRecord::blockNumbering_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("sectorByte");
    QTest::addColumn<int>("blockByte");
    // Four blocks per sector give 15 * 4 + 3 = 63, which is 0x3F.
    QTest::newRow("S50 sector 15 block 3") << 15 << 3 << 0x0F << 0x3F;
    QTest::newRow("sector 31 block 3") << 31 << 3 << 0x1F << 0x7F;
    QTest::newRow("sector 32 block 0") << 32 << 0 << 0x20 << 0x80;
    QTest::newRow("sector 39 block 15") << 39 << 15 << 0x27 << 0xFF;
    // The block index is not cut to the 4 blocks of a small sector: 0 * 4 + 12 gives 0x0C, a block
    // that lies in sector 3.
    QTest::newRow("sector 0 block 12 kept from S70") << 0 << 12 << 0x00 << 0x0C;
}

void TestConfigRecord::blockNumbering()
{
    QFETCH(int, sector);
    QFETCH(int, block);
    QFETCH(int, sectorByte);
    QFETCH(int, blockByte);
    ConfigChoices c = mode1();
    c.sectorIndex = sector;
    // ConfigChoices holds the sector both as an index and as text, and the test keeps the two in
    // agreement.
    c.sectorText = QString::number(sector);
    c.blockIndex = block;
    const ConfigRecordResult r = BuildConfigRecord(c);
    QVERIFY(r.accepted());
    QCOMPARE(at(r.record, RecordOffset::DataMode), RecordValue::Mode1);
    QCOMPARE(at(r.record, RecordOffset::SectorNumber), sectorByte);
    QCOMPARE(at(r.record, RecordOffset::BlockNumber), blockByte);
}

void TestConfigRecord::mode0IgnoresKeyAndRange()
{
    ConfigChoices c = defaults();
    c.cardKey = "not a key!";
    c.sectorIndex = 35;
    c.sectorText = "35";
    c.blockIndex = 12;
    c.keyTypeIndex = 1;
    c.rangeStartIndex = 0;
    c.rangeEndIndex = 15;
    const ConfigRecordResult r = BuildConfigRecord(c);
    QVERIFY(r.accepted());
    // The first 12 bytes, up to and including the range, must equal those of the default record.
    // The range 0 to 15 would be refused in Mode1, and so would this key.
    QCOMPARE(r.record.mid(0, 12), QByteArray::fromHex("0102000000FFFFFFFFFFFF40"));
}

void TestConfigRecord::mode1CarriesKeyTypedOrder()
{
    ConfigChoices c = mode1();
    // Mixed case shows that the key is read as hex digits, and the bytes must keep the order in
    // which they were typed.
    c.cardKey = "a1b2c3D4E5F6";
    c.keyTypeIndex = 1;
    const ConfigRecordResult r = BuildConfigRecord(c);
    QVERIFY(r.accepted());
    QCOMPARE(at(r.record, RecordOffset::KeyType), 0x01);
    QCOMPARE(r.record.mid(RecordOffset::CardKey, 6), QByteArray::fromHex("A1B2C3D4E5F6"));
}

// The end goes into the high four bits and the start into the low four, so 11 to 15 becomes 0xFB.
// A range is refused when the end lies more than 4 above the start.
void TestConfigRecord::rangeCheck_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("range");
    QTest::newRow("0 to 4") << 0 << 4 << true << 0x40;
    QTest::newRow("0 to 5") << 0 << 5 << false << 0;
    QTest::newRow("11 to 15") << 11 << 15 << true << 0xFB;
    // Here end minus start is -8, which passes the limit, so the pair is stored as chosen and not
    // swapped.
    QTest::newRow("end below start") << 10 << 2 << true << 0x2A;
    QTest::newRow("one byte") << 7 << 7 << true << 0x77;
}

void TestConfigRecord::rangeCheck()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, accepted);
    QFETCH(int, range);
    ConfigChoices c = mode1();
    c.rangeStartIndex = start;
    c.rangeEndIndex = end;
    const ConfigRecordResult r = BuildConfigRecord(c);
    QCOMPARE(r.accepted(), accepted);
    if (accepted)
        QCOMPARE(at(r.record, RecordOffset::DataRange), range);
    else
        QCOMPARE(r.rejection, QString::fromUtf8("数据块起始结束地址选择错误"));
}

// Faults are reported one at a time, in the order key, range, password. The key and range are
// judged in Mode1 only, but the password is judged in both modes and also when its switch is off.
void TestConfigRecord::rejections_data()
{
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rangeEnd");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("passwordSet");
    QTest::addColumn<QString>("message");
    const QString key = QString::fromUtf8("密钥错误");
    const QString range = QString::fromUtf8("数据块起始结束地址选择错误");
    const QString password = QString::fromUtf8("密码错误");
    QTest::newRow("Mode0 short password") << 0 << "x" << 4 << "6B1E4D9" << 1 << password;
    QTest::newRow("disabled password still checked") << 0 << "" << 4 << "6B1E4D9" << 1 << password;
    // This text has the right length of 8 characters, so it is the blank itself that must be
    // refused.
    QTest::newRow("password with blank") << 0 << "" << 4 << "6B1E 4D9" << 0 << password;
    QTest::newRow("password too long") << 0 << "" << 4 << "6B1E4D920" << 0 << password;
    QTest::newRow("Mode1 eleven-digit key") << 1 << "5D27A9C3E14" << 4 << "6B1E4D92" << 1 << key;
    QTest::newRow("Mode1 key with non-digit") << 1 << "5D27A9C3E14G" << 4 << "6B1E4D92" << 1 << key;
    // All three inputs are wrong in this row, and the next one repairs just the key, so the two
    // rows together fix the order of the checks.
    QTest::newRow("key wins over range and password") << 1 << "5D27" << 9 << "" << 1 << key;
    QTest::newRow("range wins over password") << 1 << "5D27A9C3E14B" << 9 << "" << 1 << range;
    QTest::newRow("Mode1 bad password") << 1 << "5D27A9C3E14B" << 4 << "zzzzzzzz" << 1 << password;
}

void TestConfigRecord::rejections()
{
    QFETCH(int, dataMode);
    QFETCH(QString, key);
    QFETCH(int, rangeEnd);
    QFETCH(QString, password);
    QFETCH(int, passwordSet);
    QFETCH(QString, message);
    ConfigChoices c = defaults();
    c.dataModeIndex = dataMode;
    c.cardKey = key;
    c.rangeEndIndex = rangeEnd;
    c.configPassword = password;
    c.passwordSetIndex = passwordSet;
    const ConfigRecordResult r = BuildConfigRecord(c);
    QVERIFY(!r.accepted());
    QCOMPARE(r.rejection, message);
    // A refused set of choices must leave no partly built record that a caller could send.
    QVERIFY(r.record.isEmpty());
}

// Both pulse indices start at 0 and are stored plus one: 7 gives 08 and 39 gives 0x28, or 40. The
// lock flag is 5A when locked and AA when not. Password index 0 means in force and is stored as
// 01, while index 1 is stored as 00.
void TestConfigRecord::pulseLockOrderAndPassword_data()
{
    QTest::addColumn<int>("widthIndex");
    QTest::addColumn<int>("intervalIndex");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("highFirst");
    QTest::addColumn<int>("passwordSet");
    QTest::addColumn<QByteArray>("tail"); // offsets 12 to 20
    QTest::newRow("defaults") << 7 << 39 << false << false << 1 << QByteArray::fromHex("002808AA6B1E4D9200");
    QTest::newRow("locked, in force, high first")
        << 7 << 39 << true << true << 0 << QByteArray::fromHex("0128085A6B1E4D9201");
    // Index 254 is the largest that fits, since 254 + 1 = 255 fills the byte.
    QTest::newRow("extremes") << 0 << 254 << false << false << 1 << QByteArray::fromHex("00FF01AA6B1E4D9200");
}

void TestConfigRecord::pulseLockOrderAndPassword()
{
    QFETCH(int, widthIndex);
    QFETCH(int, intervalIndex);
    QFETCH(bool, locked);
    QFETCH(bool, highFirst);
    QFETCH(int, passwordSet);
    QFETCH(QByteArray, tail);
    // These nine bytes do not depend on the data mode, so the same tail is expected for Mode0 and
    // Mode1.
    for (int mode = 0; mode < 2; ++mode) {
        ConfigChoices c = defaults();
        c.dataModeIndex = mode;
        c.pulseWidthIndex = widthIndex;
        c.pulseIntervalIndex = intervalIndex;
        c.locked = locked;
        c.highByteFirst = highFirst;
        c.passwordSetIndex = passwordSet;
        // Lower case on purpose: the expected tails show that it gives the same bytes as upper
        // case.
        c.configPassword = "6b1e4d92";
        const ConfigRecordResult r = BuildConfigRecord(c);
        QVERIFY(r.accepted());
        QCOMPARE(r.record.size(), Protocol::ConfigRecordSize);
        QCOMPARE(r.record.mid(RecordOffset::ByteOrder), tail);
    }
}

// No list offers such indices, but nothing read from a control may overflow (the sanitizer
// build fails on it).
void TestConfigRecord::extremeIndicesStayDefined()
{
    for (const int v : {INT_MAX, INT_MIN, -1}) {
        ConfigChoices c = mode1();
        c.sectorIndex = c.blockIndex = c.pulseWidthIndex = c.pulseIntervalIndex = v;
        // Start and end get the same value, so their difference is 0 and the range check lets the
        // extreme indices through to the arithmetic behind it.
        c.rangeStartIndex = v;
        c.rangeEndIndex = v;
        const ConfigRecordResult r = BuildConfigRecord(c);
        QVERIFY(r.accepted());
        // Just the size is checked, as the bytes made from such indices have no agreed meaning.
        QCOMPARE(r.record.size(), Protocol::ConfigRecordSize);
    }
}

QTEST_GUILESS_MAIN(TestConfigRecord)
#include "tst_configrecord.moc"
