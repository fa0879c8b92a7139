// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/hexcodec.h"
#include "tests/support/protocolfaultdebug.h"

#include <QTest>

using namespace Vorquell;

// Checks two ways of reading hex text and the way back to text. Qt Test runs a slot ending in
// _data first to fill a table, then the slot of the same name once for each row, which fetches the
// columns by name, so both must agree on names and types. HexToBytes is the lenient reader and
// makes bytes of what it can, while parseStrictHex gives either bytes with their digits or the
// first fault. BytesToHex is checked against written text and then against HexToBytes, since a
// round trip alone would not notice an error that both share.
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
    void strictHexReadsWholePairs_data();
    void strictHexReadsWholePairs();
    void strictHexRefusesWithTheFirstFault_data();
    void strictHexRefusesWithTheFirstFault();
    void byteTextIsPrefixedUpperCasePair();
};

// A character that is not a hex digit ends a run, and pairs are formed from the start of each run.
// A digit left over at the end becomes a byte of its own with a zero high half, so "ABC" gives AB
// 0C but "A BC" gives 0A BC.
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
    // An octal escape takes at most three digits, so this is 1, NUL, 2. The length 3 is passed
    // because fromUtf16 would otherwise stop at the NUL and the 2 would be lost.
    QTest::newRow("NUL separates") << QString::fromUtf16(u"1\0002", 3) << QByteArray::fromHex("0102");
    QTest::newRow("non-ASCII separates") << QString::fromUtf8("1é2") << QByteArray::fromHex("0102");
    // Unicode counts the full-width one as a digit, so a test with QChar::isDigit would let it in.
    // Here it only separates, which leaves the 2 as a lone digit.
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

// The values from 0x80 up matter most: where char is signed they are negative, and widening one
// without a cast to unsigned would give text such as FFFFFF80.
void TestHexCodec::everyByteValueRoundTrips()
{
    QByteArray all;
    for (int v = 0; v < 256; ++v)
        all.append(static_cast<char>(v));
    const QString text = BytesToHex(all);
    // 256 pairs take 512 characters and the 255 blanks between them make 767. A blank at the end
    // would give 768, and HexToBytes would read that text without noticing.
    QCOMPARE(text.size(), 3 * 256 - 1);
    QCOMPARE(HexToBytes(text), all);
    for (int v = 0; v < 256; ++v) {
        const QByteArray one(1, static_cast<char>(v));
        QCOMPARE(HexToBytes(BytesToHex(one)), one);
    }
}

// Empty text passes because it holds no other character, so a caller that needs at least one digit
// must test for that itself. Blanks and a prefix fail here although HexToBytes reads past both.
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

Q_DECLARE_METATYPE(Vorquell::HexSeparators)
Q_DECLARE_METATYPE(Vorquell::HexFault)

namespace {

HexFault notADigit(const QString& character)
{
    return {HexFault::NotADigit, character};
}

// The text of this fault is the whole run, so "ABC" is named in full and not just its leftover C.
// For NotADigit it is the single character.
HexFault oddDigits(const QString& run)
{
    return {HexFault::OddDigits, run};
}

} // namespace

void TestHexCodec::strictHexReadsWholePairs_data()
{
    using S = Vorquell::HexSeparators;
    QTest::addColumn<QString>("text");
    QTest::addColumn<S>("separators");
    QTest::addColumn<QChar>("mask");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("digits");
    QTest::newRow("digits only") << "a1B2c3" << S::None << QChar() << QByteArray::fromHex("A1B2C3")
                                 << "A1B2C3";
    QTest::newRow("blanks of every kind")
        << " A1\tB2\r\nC3\v\fD4 " << S::Blanks << QChar() << QByteArray::fromHex("A1B2C3D4") << "A1B2C3D4";
    QTest::newRow("colons as a phone prints")
        << "e4:3a:C9:D2" << S::BlanksAndColons << QChar() << QByteArray::fromHex("E43AC9D2") << "E43AC9D2";
    QTest::newRow("runs of any even length")
        << "E43A :: C9D2" << S::BlanksAndColons << QChar() << QByteArray::fromHex("E43AC9D2") << "E43AC9D2";
    // A mask character stands for one digit and counts as 0, so *A, ** and 1* give 0A, 00 and 10.
    // The digits keep the asterisks, which lets a caller tell a masked digit from a real zero.
    QTest::newRow("masked digits read as zero")
        << "*A **\t1*" << S::Blanks << QChar('*') << QByteArray::fromHex("0A0010") << "*A**1*";
}

void TestHexCodec::strictHexReadsWholePairs()
{
    QFETCH(QString, text);
    QFETCH(Vorquell::HexSeparators, separators);
    QFETCH(QChar, mask);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, digits);
    const auto hex = Vorquell::parseStrictHex(text, separators, mask);
    // The conditional asks for fault() only after a failed parse, so building the message needs no
    // fault when there is none.
    QVERIFY2(hex.ok(), qPrintable(hex.ok() ? QString() : QDebug::toString(hex.fault())));
    QCOMPARE(hex->bytes, bytes);
    QCOMPARE(hex->digits, digits);
}

// Faults come in reading order, and the length of a run is judged only where the run ends. "ABC
// G1" therefore names the odd run ABC, while "AG1" names G although that run has three characters.
void TestHexCodec::strictHexRefusesWithTheFirstFault_data()
{
    using S = Vorquell::HexSeparators;
    QTest::addColumn<QString>("text");
    QTest::addColumn<S>("separators");
    QTest::addColumn<QChar>("mask");
    QTest::addColumn<HexFault>("fault");
    const HexFault none{HexFault::NoDigits, {}};
    QTest::newRow("empty") << "" << S::Blanks << QChar() << none;
    QTest::newRow("separators only") << " : \t" << S::BlanksAndColons << QChar() << none;
    QTest::newRow("blank where none may be") << "A1 B2" << S::None << QChar() << notADigit(" ");
    // The same colon is accepted under BlanksAndColons, so the set passed in decides what
    // separates, not the character alone.
    QTest::newRow("colon where only blanks may be") << "E4:3A" << S::Blanks << QChar() << notADigit(":");
    // A regular expression's \s, which the log readers split on, leaves these in the run.
    QTest::newRow("no-break space is no blank")
        << QString::fromUtf16(u"A1\u00A0B2") << S::Blanks << QChar() << notADigit(QString(QChar(0x00A0)));
    QTest::newRow("odd run") << "A1 B2C" << S::Blanks << QChar() << oddDigits("B2C");
    QTest::newRow("odd run before a bad digit") << "ABC G1" << S::Blanks << QChar() << oddDigits("ABC");
    QTest::newRow("bad digit before odd length") << "AG1" << S::None << QChar() << notADigit("G");
    QTest::newRow("prefix") << "0xAB" << S::None << QChar() << notADigit("x");
    QTest::newRow("mask without a mask") << "A*" << S::None << QChar() << notADigit("*");
    QTest::newRow("other mask") << "A#" << S::None << QChar('*') << notADigit("#");
}

void TestHexCodec::strictHexRefusesWithTheFirstFault()
{
    QFETCH(QString, text);
    QFETCH(Vorquell::HexSeparators, separators);
    QFETCH(QChar, mask);
    QFETCH(HexFault, fault);
    const auto hex = Vorquell::parseStrictHex(text, separators, mask);
    QVERIFY(!hex.ok());
    QCOMPARE(hex.fault(), fault);
}

// The x stays lower case while the digits are upper case, and a small value is padded, so 10 is
// 0x0A and not 0xA.
void TestHexCodec::byteTextIsPrefixedUpperCasePair()
{
    QCOMPARE(Vorquell::byteText(0x00), QStringLiteral("0x00"));
    QCOMPARE(Vorquell::byteText(0x0A), QStringLiteral("0x0A"));
    QCOMPARE(Vorquell::byteText(0xFE), QStringLiteral("0xFE"));
}

QTEST_GUILESS_MAIN(TestHexCodec)
#include "tst_hexcodec.moc"
