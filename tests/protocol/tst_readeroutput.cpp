// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/readeroutput.h"

#include <QTest>

using namespace Vorquell;

// Checks what a reader puts out for the bytes taken from a card. readerOutput sets the bytes in
// the configured order to form number, fits number to the width of the format to get data, and
// turns data into either a Wiegand frame or decimal digits. Some formats also split data into a
// facility and a card number. wiegandFrame is tested by itself as well, so that an error in the
// parity bits can be told from an error in choosing the bytes.
Q_DECLARE_METATYPE(Vorquell::ByteOrder)

namespace {

constexpr auto Low = ByteOrder::LowFirst;
constexpr auto High = ByteOrder::HighFirst;

} // namespace

class TestReaderOutput : public QObject
{
    Q_OBJECT

private slots:
    void formatsGiveTheConventionalOutput_data();
    void formatsGiveTheConventionalOutput();
    void parityBitsCoverTheTwoHalves_data();
    void parityBitsCoverTheTwoHalves();
    void byteOrderNamesReadBack();
};

// When the format is narrower than number, data is the end of number and dropped counts the bytes
// left out in front. When it is wider, zero bytes are put in front and dropped is 0. An empty
// frame stands for a format without Wiegand output.
void TestReaderOutput::formatsGiveTheConventionalOutput_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("taken");
    QTest::addColumn<ByteOrder>("order");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("facility"); // -1: none
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("dropped");

    const QByteArray uid = QByteArray::fromHex("E43AC9D2");
    const QByteArray zero = QByteArray::fromHex("00000000");
    const QByteArray ones = QByteArray::fromHex("FFFFFFFF");
    const QByteArray five = QByteArray::fromHex("0102030405");
    const QByteArray nLow = QByteArray::fromHex("D2C93AE4");
    // High first leaves the bytes as they were read, so the expected number is uid itself. Low
    // first reverses them to D2C93AE4.
    const QByteArray nHigh = uid;

    // The known checks.
    QTest::newRow("8H->10D, low first") << "aba-8h10d" << uid << Low << nLow << nLow << ""
                                        << ""
                                        << "3536403172" << -1 << -1 << 0;
    // Reversing puts D2 in front, and a format of three bytes keeps the end of the number. D2 is
    // dropped and C93AE4 is 13187812 in decimal.
    QTest::newRow("6H->8D, low first")
        << "aba-6h8d" << uid << Low << nLow << QByteArray::fromHex("C93AE4") << ""
        << ""
        << "13187812" << -1 << -1 << 1;
    // The digits are two decimals side by side: C9 is 201 and 3AE4 is 15076, which gives 20115076.
    // The row above reads the same three bytes as one number.
    QTest::newRow("4H+2H->8D, low first")
        << "aba-4h2h8d" << uid << Low << nLow << QByteArray::fromHex("C93AE4") << ""
        << ""
        << "20115076" << 201 << 15076 << 1;
    // An even parity bit, 24 data bits and an odd parity bit make the frame. C93 and AE4 have six
    // ones each, so the parity bits are 0 and 1, and C93AE4 shifted left by one with 1 added is
    // 19275C9. The hex text is padded to the seven digits that 26 bits need.
    QTest::newRow("Wiegand 26, low first")
        << "wiegand26" << uid << Low << nLow << QByteArray::fromHex("C93AE4") << "0x19275C9"
        << "01100100100111010111001001"
        << "" << 201 << 15076 << 1;
    QTest::newRow("Wiegand 26, second card")
        << "wiegand26" << QByteArray::fromHex("9BAD35B1") << Low << QByteArray::fromHex("B135AD9B")
        << QByteArray::fromHex("35AD9B") << "0x06B5B37"
        << "00011010110101101100110111"
        << "" << 53 << 44443 << 1;

    // High first keeps the order read.
    QTest::newRow("Wiegand 26, high first")
        << "wiegand26" << uid << High << nHigh << QByteArray::fromHex("3AC9D2") << "0x07593A5"
        << "00011101011001001110100101"
        << "" << 58 << 51666 << 1;
    QTest::newRow("6H->10D, high first")
        << "aba-6h10d" << uid << High << nHigh << QByteArray::fromHex("3AC9D2") << ""
        << ""
        << "0003852754" << -1 << -1 << 1;
    // The extra zeros go in front of 58, and the card number 51666 keeps the last five places.
    QTest::newRow("4H+2H->10D, high first")
        << "aba-4h2h10d" << uid << High << nHigh << QByteArray::fromHex("3AC9D2") << ""
        << ""
        << "0005851666" << 58 << 51666 << 1;
    QTest::newRow("Wiegand 34, low first") << "wiegand34" << uid << Low << nLow << nLow << "0x1A59275C9"
                                           << "0110100101100100100111010111001001"
                                           << "" << -1 << -1 << 0;
    // The format takes five bytes and the serial number has four, so 00 is added in front of the
    // ordered number, not at its end. The hex text has eleven digits for 42 bits.
    QTest::newRow("Wiegand 42 pads a serial number with 00")
        << "wiegand42" << uid << High << nHigh << QByteArray::fromHex("00E43AC9D2") << "0x001C87593A5"
        << "000000000111001000011101011001001110100101"
        << "" << -1 << -1 << 0;

    // Edge values.
    QTest::newRow("Wiegand 26, all zero")
        << "wiegand26" << zero << Low << zero << QByteArray(3, '\0') << "0x0000001"
        << "00000000000000000000000001"
        << "" << 0 << 0 << 1;
    QTest::newRow("Wiegand 42, all zero")
        << "wiegand42" << zero << Low << zero << QByteArray(5, '\0') << "0x00000000001"
        << "000000000000000000000000000000000000000001"
        << "" << -1 << -1 << 0;
    QTest::newRow("4H+2H->10D, all zero") << "aba-4h2h10d" << zero << Low << zero << QByteArray(3, '\0') << ""
                                          << ""
                                          << "0000000000" << 0 << 0 << 1;
    QTest::newRow("Wiegand 26, all FF")
        << "wiegand26" << ones << Low << ones << QByteArray(3, '\xFF') << "0x1FFFFFF"
        << "01111111111111111111111111"
        << "" << 255 << 65535 << 1;
    QTest::newRow("Wiegand 34, all FF") << "wiegand34" << ones << High << ones << ones << "0x1FFFFFFFF"
                                        << "0111111111111111111111111111111111"
                                        << "" << -1 << -1 << 0;
    QTest::newRow("Wiegand 42, all FF")
        << "wiegand42" << ones << Low << ones << QByteArray::fromHex("00FFFFFFFF") << "0x001FFFFFFFF"
        << "000000000111111111111111111111111111111111"
        << "" << -1 << -1 << 0;
    QTest::newRow("6H->8D, all FF") << "aba-6h8d" << ones << Low << ones << QByteArray(3, '\xFF') << ""
                                    << ""
                                    << "16777215" << -1 << -1 << 1;
    QTest::newRow("6H->10D, all FF") << "aba-6h10d" << ones << Low << ones << QByteArray(3, '\xFF') << ""
                                     << ""
                                     << "0016777215" << -1 << -1 << 1;
    QTest::newRow("8H->10D, all FF") << "aba-8h10d" << ones << High << ones << ones << ""
                                     << ""
                                     << "4294967295" << -1 << -1 << 0;
    // 255 and 65535 are the largest values of the two parts and fill three and five digits, so
    // eight places always suffice.
    QTest::newRow("4H+2H->8D, all FF") << "aba-4h2h8d" << ones << Low << ones << QByteArray(3, '\xFF') << ""
                                       << ""
                                       << "25565535" << 255 << 65535 << 1;

    // Block data: five bytes fill Wiegand 42 and leave two bytes over for Wiegand 26; one byte is padded.
    QTest::newRow("Wiegand 42, five block bytes low first")
        << "wiegand42" << five << Low << QByteArray::fromHex("0504030201")
        << QByteArray::fromHex("0504030201") << "0x20A08060403"
        << "100000101000001000000001100000010000000011"
        << "" << -1 << -1 << 0;
    // The last three bytes of 0504030201 are kept, so 05 and 04 are dropped. The facility is 3 and
    // the card is 0x0201, which is 513.
    QTest::newRow("Wiegand 26, five block bytes")
        << "wiegand26" << five << Low << QByteArray::fromHex("0504030201") << QByteArray::fromHex("030201")
        << "0x0060403"
        << "00000001100000010000000011"
        << "" << 3 << 513 << 2;
    QTest::newRow("8H->10D, two block bytes high first")
        << "aba-8h10d" << QByteArray::fromHex("A1B2") << High << QByteArray::fromHex("A1B2")
        << QByteArray::fromHex("0000A1B2") << ""
        << ""
        << "0000041394" << -1 << -1 << 0;
}

void TestReaderOutput::formatsGiveTheConventionalOutput()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, taken);
    QFETCH(ByteOrder, order);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, data);
    QFETCH(QString, frame);
    QFETCH(QString, bits);
    QFETCH(QString, digits);
    QFETCH(int, facility);
    QFETCH(int, card);
    QFETCH(int, dropped);

    const OutputFormat* f = outputFormatByName(format);
    // Ends the row if the format name is not found, before the pointer is dereferenced.
    QVERIFY(f);
    const ReaderOutput out = readerOutput(*f, taken, order);
    QCOMPARE(out.number.toHex().toUpper(), number.toHex().toUpper());
    QCOMPARE(out.data.toHex().toUpper(), data.toHex().toUpper());
    // Compared in both directions: a decimal format must give no frame, and a Wiegand format must
    // give one before its text is read.
    QCOMPARE(out.wiegand.has_value(), !frame.isEmpty());
    if (out.wiegand) {
        QCOMPARE(out.wiegand->hex(), frame);
        QCOMPARE(out.wiegand->bits(), bits);
    }
    QCOMPARE(out.digits, digits);
    QCOMPARE(out.facility.value_or(-1), facility);
    QCOMPARE(out.card.value_or(-1), card);
    QCOMPARE(out.droppedBytes(), dropped);
}

// The upper half of the data bits decides the even bit and the lower half the odd bit. In 89D41B81
// the half 89D4 has seven ones, so the even bit is 1, and 1B81 has six, so the odd bit is 1 too.
void TestReaderOutput::parityBitsCoverTheTwoHalves_data()
{
    QTest::addColumn<quint64>("data");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("even");
    QTest::addColumn<int>("odd");

    QTest::newRow("Wiegand 34 over 89D41B81") << quint64(0x89D41B81) << 32 << 1 << 1;
    QTest::newRow("Wiegand 26 over D41B81") << quint64(0xD41B81) << 24 << 1 << 0;
    QTest::newRow("Wiegand 42 over 0089D41B81") << quint64(0x0089D41B81) << 40 << 0 << 0;
    // A bit of one half must not count in the other.
    QTest::newRow("Wiegand 26, only bit 12") << quint64(0x001000) << 24 << 1 << 1;
    // Counted from 0 at the low end, bit 11 is the top of the lower half. The upper half has no
    // ones and needs 0, and the lower half already has an odd count and needs 0 as well.
    QTest::newRow("Wiegand 26, only bit 11") << quint64(0x000800) << 24 << 0 << 0;
    QTest::newRow("Wiegand 42, only bit 20") << quint64(0x0000100000) << 40 << 1 << 1;
    QTest::newRow("Wiegand 34, all ones") << quint64(0xFFFFFFFF) << 32 << 0 << 1;
}

void TestReaderOutput::parityBitsCoverTheTwoHalves()
{
    QFETCH(quint64, data);
    QFETCH(int, dataBits);
    QFETCH(int, even);
    QFETCH(int, odd);

    const WiegandFrame w = wiegandFrame(data, dataBits);
    QCOMPARE(w.evenParity, even);
    QCOMPARE(w.oddParity, odd);
    QCOMPARE(w.frameBits(), dataBits + 2);
    QCOMPARE(w.frame() >> (dataBits + 1), quint64(even));
    QCOMPARE(w.frame() & 1, quint64(odd));
    // The shift removes the odd bit and the mask removes the even bit, which leaves the data. The
    // 1 is widened before it is shifted because dataBits goes up to 40, more than a 32-bit int
    // allows.
    QCOMPARE(w.frame() >> 1 & ((quint64(1) << dataBits) - 1), data);
}

void TestReaderOutput::byteOrderNamesReadBack()
{
    for (const ByteOrder order : {Low, High})
        QCOMPARE(byteOrderByName(byteOrderName(order)), order);
    // Names must match exactly: neither a short form nor a spelling with capitals is accepted.
    QCOMPARE(byteOrderByName(QStringLiteral("low")), std::nullopt);
    QCOMPARE(byteOrderByName(QStringLiteral("Low-First")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestReaderOutput)
#include "tst_readeroutput.moc"
