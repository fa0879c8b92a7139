// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configdecoder.h"
#include "protocol/configframe.h"
#include "tests/support/protocolfaultdebug.h"
#include "tests/support/recordfixtures.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

// Feeds parseConfigText with the forms a frame or bare record takes in a log, and with text it
// must refuse. The accepted input is built from one known record, so the bytes that come back can
// be compared with that record. Refused text is checked by its exact fault, whose type is declared
// a metatype here so that it can sit in a test data column.
Q_DECLARE_METATYPE(Vorquell::ConfigTextFault)

namespace {

// The value stays 0 because the detail of a NotHex fault is in its HexFault: the kind and the
// piece of text.
ConfigTextFault notHex(HexFault::Kind kind, const QString& piece = {})
{
    return {ConfigTextFault::NotHex, {kind, piece}, 0};
}

ConfigTextFault fault(ConfigTextFault::Kind kind, int value)
{
    return {kind, {}, value};
}

} // namespace

class TestConfigDecoder : public QObject
{
    Q_OBJECT

private slots:
    void parsesWhatTheLogShows_data();
    void parsesWhatTheLogShows();
    void rejectsWhatIsNeitherFrameNorRecord_data();
    void rejectsWhatIsNeitherFrameNorRecord();
};

void TestConfigDecoder::parsesWhatTheLogShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFrame");
    QTest::addColumn<bool>("masked");

    const QString hex = frameHex(Mode1Record);
    QTest::newRow("frame, unspaced") << hex << true << false;
    QTest::newRow("frame, spaced, lower case") << spaced(hex).toLower() << true << false;
    // With one blank between bytes, index 32 (10 * 3 + 2) is the blank after the eleventh byte, so
    // the line breaks between two bytes.
    QTest::newRow("frame, spaced over lines") << spaced(hex).replace(32, 1, "\n  ") << true << false;
    QTest::newRow("whole log line") << "14:05:09 047;Sendhex ; " + hex + ";" << true << false;
    QTest::newRow("log line without its time") << "Sendhex ; " + hex + ";" << true << false;
    QTest::newRow("frame, masked as logged") << maskedFrameHex(Mode1Record) << true << true;
    QTest::newRow("masked log line") << "14:05:09 047;Sendhex ; " + maskedFrameHex(Mode1Record) + ";" << true
                                     << true;
    // Skipping 6 digits drops AA 20 15, and the next 42 are the 21 record bytes, without checksum
    // and end byte.
    QTest::newRow("record") << hex.mid(6, 42) << false << false;
    QTest::newRow("record, spaced, masked")
        << spaced(maskedFrameHex(Mode1Record).mid(6, 42)) << false << true;
}

void TestConfigDecoder::parsesWhatTheLogShows()
{
    QFETCH(QString, text);
    QFETCH(bool, isFrame);
    QFETCH(bool, masked);

    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(text);
    // The inner check keeps fault() from being called on a successful result, even if the macro
    // builds its message when the check passes.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : QDebug::toString(parsed.fault())));
    QCOMPARE(parsed->isFrame, isFrame);
    QCOMPARE(parsed->masked(), masked);
    QCOMPARE(parsed->bytes.size(), isFrame ? 26 : 21);
    QCOMPARE(parsed->digits.size(), 2 * parsed->bytes.size());

    // Every byte the log did not hide reads back as sent; hidden ones read as zero.
    QByteArray expected = Mode1Record;
    if (masked) {
        // The card key fills offsets 5 to 10 and the password 16 to 19, the two parts a masked
        // text hides within the record.
        expected.replace(5, 6, QByteArray(6, '\0'));
        expected.replace(16, 4, QByteArray(4, '\0'));
    }
    QCOMPARE(parsed->record(), expected);
}

void TestConfigDecoder::rejectsWhatIsNeitherFrameNorRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigTextFault>("fault");

    const QString hex = frameHex(Mode1Record);
    using F = ConfigTextFault;
    QTest::newRow("empty") << "" << notHex(HexFault::NoDigits);
    QTest::newRow("log line without data") << "14:05:09 047;Sendhex ; ;" << notHex(HexFault::NoDigits);
    QTest::newRow("writer's reply") << "02 00 20 22 03" << fault(F::ByteCount, 5);
    QTest::newRow("frame missing its end") << hex.left(50) << fault(F::ByteCount, 25);
    // The f counts as a hex digit, so r is the first character to fail.
    QTest::newRow("other text") << "frame AA 20 15" << notHex(HexFault::NotADigit, "r");
    QTest::newRow("not a digit") << "AA 2G 15" << notHex(HexFault::NotADigit, "G");
    QTest::newRow("lone digit") << "AA 2 15" << notHex(HexFault::OddDigits, "2");
    QTest::newRow("odd digit count") << hex.left(51) << notHex(HexFault::OddDigits, hex.left(51));
    // Digits 8 and 9 are byte 4 of the frame, the output format. A mask there is refused, and the
    // fault gives the byte's position.
    QTest::newRow("masked output format") << QString(hex).replace(8, 2, "**") << fault(F::MaskedDigits, 4);
}

void TestConfigDecoder::rejectsWhatIsNeitherFrameNorRecord()
{
    QFETCH(QString, text);
    QFETCH(ConfigTextFault, fault);
    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(text);
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.fault(), fault);
}

QTEST_GUILESS_MAIN(TestConfigDecoder)
#include "tst_configdecoder.moc"
