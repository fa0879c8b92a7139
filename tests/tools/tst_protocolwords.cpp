// SPDX-License-Identifier: GPL-3.0-or-later
// What the tools say when hex text, a frame or a logged configuration is refused.
#include "tools/words/protocolwords.h"

#include <QTest>

using namespace Vorquell;

// Checks the wording for refused hex text, faulty frames and unusable logged configurations. Each
// fault type has a table of rows and a slot that compares the text for one fault, while a further
// test covers how several frame faults are joined. The rows build the faults directly instead of
// parsing input, so a failure here concerns the wording and not the detection.
Q_DECLARE_METATYPE(Vorquell::HexFault)
Q_DECLARE_METATYPE(Vorquell::FrameFault)
Q_DECLARE_METATYPE(Vorquell::ConfigTextFault)

class TestProtocolWords : public QObject
{
    Q_OBJECT

private slots:
    void hexFaults_data();
    void hexFaults();
    void frameFaults_data();
    void frameFaults();
    void frameFaultsOneAfterTheOther();
    void configTextFaults_data();
    void configTextFaults();
};

void TestProtocolWords::hexFaults_data()
{
    QTest::addColumn<HexFault>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("no digits") << HexFault{HexFault::NoDigits, {}} << "no hex digits";
    QTest::newRow("letter") << HexFault{HexFault::NotADigit, "G"} << "'G' is not a hex digit";
    QTest::newRow("blank") << HexFault{HexFault::NotADigit, " "} << "' ' is not a hex digit";
    QTest::newRow("colon") << HexFault{HexFault::NotADigit, ":"} << "':' is not a hex digit";
    // The character must come back unchanged between the quotes. Replacing it with an ordinary
    // space would make this message the same as the one for a blank.
    QTest::newRow("no-break space") << HexFault{HexFault::NotADigit, QString(QChar(0x00A0))}
                                    << QString::fromUtf16(u"'\u00A0' is not a hex digit");
    // The whole run is quoted, not just its last digit, because an odd count does not tell which
    // digit is missing or extra.
    QTest::newRow("odd run") << HexFault{HexFault::OddDigits, "B2C"} << "'B2C' has an odd number of digits";
    QTest::newRow("lone digit") << HexFault{HexFault::OddDigits, "2"} << "'2' has an odd number of digits";
}

void TestProtocolWords::hexFaults()
{
    QFETCH(HexFault, fault);
    QFETCH(QString, text);
    QCOMPARE(hexFaultText(fault), text);
}

void TestProtocolWords::frameFaults_data()
{
    QTest::addColumn<FrameFault>("fault");
    QTest::addColumn<QString>("text");
    using F = FrameFault;
    // The numbers are what was found and then what was expected. Sizes print in decimal, while the
    // byte faults below print as two hex digits.
    QTest::newRow("size") << F{F::Size, 21, 26} << "21 bytes, expected 26";
    QTest::newRow("start") << F{F::StartByte, 0xAB, 0xAA} << "start byte 0xAB, expected 0xAA";
    QTest::newRow("command") << F{F::CommandByte, 0x21, 0x20} << "command byte 0x21, expected 0x20";
    // The expected length is also given in decimal, 0x15 = 21. With start, command and length
    // before the record and checksum and end after it, that makes the 26 bytes of a frame.
    QTest::newRow("length") << F{F::LengthByte, 0x05, 0x15}
                            << "length byte 0x05, expected 0x15 (21 record bytes)";
    QTest::newRow("checksum") << F{F::Checksum, 0xEC, 0x0C} << "checksum 0xEC, expected 0x0C";
    QTest::newRow("end") << F{F::EndByte, 0xAA, 0x03} << "end byte 0xAA, expected 0x03";
}

void TestProtocolWords::frameFaults()
{
    QFETCH(FrameFault, fault);
    QFETCH(QString, text);
    QCOMPARE(frameFaultText(fault), text);
}

void TestProtocolWords::frameFaultsOneAfterTheOther()
{
    using F = FrameFault;
    // No faults must give an empty string, so a caller can join the list without checking it
    // first.
    QCOMPARE(frameFaultsText({}), QString());
    // Faults keep the order of the list, with "; " between them and none at the end.
    QCOMPARE(frameFaultsText({F{F::StartByte, 0xAB, 0xAA}, F{F::Checksum, 0x0C, 0x0D}}),
             QStringLiteral("start byte 0xAB, expected 0xAA; checksum 0x0C, expected 0x0D"));
}

void TestProtocolWords::configTextFaults_data()
{
    QTest::addColumn<ConfigTextFault>("fault");
    QTest::addColumn<QString>("text");
    using F = ConfigTextFault;
    // The meaning of the last number depends on the kind: the bytes found for ByteCount, the
    // position for MaskedDigits. NotHex uses the nested HexFault instead, and its text must equal
    // what hexFaultText() gives.
    QTest::newRow("not hex") << F{F::NotHex, {HexFault::NotADigit, "r"}, 0} << "'r' is not a hex digit";
    QTest::newRow("a writer's reply") << F{F::ByteCount, {}, 5} << "5 bytes: a frame has 26 and a record 21";
    // One byte short of a frame is still named by its count, with both accepted sizes, because 25
    // bytes fit neither.
    QTest::newRow("a frame short of its end")
        << F{F::ByteCount, {}, 25} << "25 bytes: a frame has 26 and a record 21";
    QTest::newRow("masked digits")
        << F{F::MaskedDigits, {}, 4}
        << "masked digits in byte 4: the log masks only the card key, the password and the checksum";
}

void TestProtocolWords::configTextFaults()
{
    QFETCH(ConfigTextFault, fault);
    QFETCH(QString, text);
    QCOMPARE(configTextFaultText(fault), text);
}

QTEST_GUILESS_MAIN(TestProtocolWords)
#include "tst_protocolwords.moc"
