// SPDX-License-Identifier: GPL-3.0-or-later
// What the tools print for a record, a frame and a logged write.
#include "protocol/configframe.h"
#include "protocol/configrecord.h"
#include "protocol/exchangelogline.h"
#include "protocol/hexcodec.h"
#include "tests/support/recordfixtures.h"
#include "tools/words/protocolwords.h"
#include "tools/words/recordwords.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

namespace {

// Checks how a record, a frame and a logged write are described in plain words, and that secrets
// show only where they should. Most rows start from the fixture Mode1Record and change one byte,
// then look up a single labelled line in the description. The frame tests go through
// parseConfigText() first, so they cover parsing, fault detection and wording together. Simulator
// text must never contain the card key or password, while the decoder prints them unless the log
// masked them.
const QString Key = QStringLiteral("A1B2C3D4E5F6");
// Key and Password must be the digits that Mode1Record holds, since the decoder test expects to
// read both out of it.
const QString Password = QStringLiteral("13572468");

// The record is taken by value, so the shared fixture is not changed. Calls can be nested to set
// two bytes, as the sector and block rows do. The offset must lie within the record.
QByteArray recordWith(int offset, quint8 value, QByteArray record = Mode1Record)
{
    record[offset] = static_cast<char>(value);
    return record;
}

// Finds the first line that starts with the label and ": ", and returns what follows. Matching the
// separator too keeps "password" from finding the "password digits" line.
QString lineFor(const QStringList& lines, const QString& label)
{
    for (const QString& line : lines) {
        if (line.startsWith(label + QStringLiteral(": ")))
            return line.mid(label.size() + 2);
    }
    // A marker instead of an empty string makes a failed comparison name the missing label.
    // frameChecks() also uses its beginning to prove that a line is absent.
    return QStringLiteral("<no line '%1'>").arg(label);
}

} // namespace

class TestRecordWords : public QObject
{
    Q_OBJECT

private slots:
    void fieldsInPlainWords_data();
    void fieldsInPlainWords();
    void frameChecks_data();
    void frameChecks();
    void secretsShownOnlyToTheDecoder();
    void oneLineDescribesAttemptWithoutSecrets();
};

void TestRecordWords::fieldsInPlainWords_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    // In order: data mode, format, sector, block, key type, six key bytes, byte range, byte order,
    // pulse interval, pulse width, lock, four password bytes and password state, 21 bytes in all.
    const QByteArray mode0 = QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200");
    QTest::newRow("Mode0") << mode0 << "data mode"
                           << "Mode0, the card's serial number (输出卡的序列号)";
    QTest::newRow("Mode1") << Mode1Record << "data mode"
                           << "Mode1, data read from a sector with the card key (输出扇区数据)";
    QTest::newRow("data mode unknown") << recordWith(0, 0x02) << "data mode"
                                       << "unknown value 0x02";

    // The last entry is a code that is not a known format, so the table also covers the fallback
    // text.
    const struct
    {
        quint8 code;
        const char* name;
    } formats[] = {
        {0x02, "Wiegand 26 (韦根26), code 0x02"},
        {0x04, "Wiegand 34 (韦根34), code 0x04"},
        {0x05, "Wiegand 42 (韦根42), code 0x05"},
        {0x06, "ABA 6H->8D (6H转8D), code 0x06"},
        {0x16, "ABA 6H->10D (6H转10D), code 0x16"},
        {0x08, "ABA 8H->10D (8H转10D), code 0x08"},
        {0x25, "ABA 4H+2H->8D (4H+2H转8D), code 0x25"},
        {0x24, "ABA 4H+2H->10D (4H+2H转10D), code 0x24"},
        {0x07, "unknown code 0x07"},
    };
    for (const auto& f : formats) {
        // The code goes into the row name, so a failure shows which format is wrong.
        QTest::addRow("format 0x%02x", f.code)
            << recordWith(1, f.code) << "output format" << QString::fromUtf8(f.name);
    }

    QTest::newRow("sector") << Mode1Record << "sector"
                            << "5";
    // The record stores the block's number on the whole card. With four blocks to a sector, sector
    // 5 starts at block 20, so 21 is its block 1.
    QTest::newRow("block in sector") << Mode1Record << "block"
                                     << "21 = sector 5, block 1";
    // On an S70 the first 32 sectors have 4 blocks and the later ones 16. Sector 32 (0x20) thus
    // starts at 32 x 4 = 128 (0x80), the first place where dividing by four goes wrong.
    QTest::newRow("S70 block") << recordWith(3, 0x80, recordWith(2, 0x20)) << "block"
                               << "128 = sector 32, block 0";
    // 128 + 7 x 16 + 15 = 255: the last block of sector 39 (0x27), and the largest number the byte
    // can hold.
    QTest::newRow("last block") << recordWith(3, 0xFF, recordWith(2, 0x27)) << "block"
                                << "255 = sector 39, block 15";
    // Block 12 kept from an S70 choice after switching to S50 sector 0.
    QTest::newRow("block outside its sector") << recordWith(3, 12, recordWith(2, 0)) << "block"
                                              << "12 = sector 3, block 0 (not in sector 0)";
    // Fields without effect in Mode0 are still listed with their stored value and marked, so the
    // reader of the text sees the whole record.
    QTest::newRow("Mode0 sector unused") << mode0 << "sector"
                                         << "0 (not used in Mode0)";
    QTest::newRow("key B") << Mode1Record << "key type"
                           << "key B (密钥B)";
    QTest::newRow("key A") << recordWith(4, 0x00) << "key type"
                           << "key A (密钥A)";

    // The high half of the code is the last byte and the low half the first: 0x62 means 2 to 6,
    // and 6 - 2 + 1 = 5 bytes.
    QTest::newRow("range") << Mode1Record << "byte range"
                           << "bytes 2 to 6 of the block (5 bytes), code 0x62";
    QTest::newRow("range one byte") << recordWith(11, 0xBB) << "byte range"
                                    << "bytes 11 to 11 of the block (1 bytes), code 0xBB";
    // 0x2A has first byte 10 and last byte 2. No length is given, as the subtraction would yield a
    // meaningless count.
    QTest::newRow("range backwards") << recordWith(11, 0x2A) << "byte range"
                                     << "bytes 10 to 2 of the block (last before first), code 0x2A";
    // 0x50 covers 0 to 5, six bytes, one over the limit. The range is still spelled out with the
    // limit beside it.
    QTest::newRow("range too long")
        << recordWith(11, 0x50) << "byte range"
        << "bytes 0 to 5 of the block (6 bytes, more than the reader's 5), code 0x50";
    QTest::newRow("Mode0 range") << mode0 << "byte range"
                                 << "bytes 0 to 4 of the block (5 bytes), code 0x40 (not used in Mode0)";

    QTest::newRow("high byte first") << Mode1Record << "byte order"
                                     << "high byte first (高字节在前)";
    QTest::newRow("low byte first") << mode0 << "byte order"
                                    << "low byte first (低字节在前)";
    // The record counts pulse times in steps of 50 us. The width is at offset 14 and the interval
    // at offset 13, in the opposite order to these rows.
    QTest::newRow("pulse width") << Mode1Record << "pulse width"
                                 << "8 x 50 us = 400 us";
    QTest::newRow("pulse interval") << Mode1Record << "pulse interval"
                                    << "40 x 50 us = 2000 us";
    QTest::newRow("widest pulse") << recordWith(14, 0xFF) << "pulse width"
                                  << "255 x 50 us = 12750 us";
    // Zero fits in the byte but is below the smallest allowed count, so the product is shown with
    // the valid range.
    QTest::newRow("zero pulse") << recordWith(13, 0x00) << "pulse interval"
                                << "0 x 50 us = 0 us (outside 1 to 255)";
    QTest::newRow("locked") << Mode1Record << "lock"
                            << "locked, the reader's configuration cannot be changed later (开启锁定功能)";
    QTest::newRow("unlocked") << mode0 << "lock"
                              << "not locked, the configuration can be changed later";
    // Lock and password state are not read as plain true or false: a byte that is neither known
    // value must be reported as unknown, not taken for "off".
    QTest::newRow("lock unknown") << recordWith(15, 0x00) << "lock"
                                  << "unknown value 0x00";
    QTest::newRow("password in force") << Mode1Record << "password"
                                       << "in force (启用)";
    QTest::newRow("password not in force") << mode0 << "password"
                                           << "not in force (禁用)";
    QTest::newRow("password unknown") << recordWith(20, 0x02) << "password"
                                      << "unknown value 0x02";
}

void TestRecordWords::fieldsInPlainWords()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QCOMPARE(lineFor(describeConfig(record), label), value);

    // The decoder's fuller text says the same about every field the simulator shows.
    ConfigImage image;
    // The image is built by hand from a bare record. Both members must hold the same bytes, once
    // raw and once as hex digits without spaces.
    image.bytes = record;
    image.digits = bytesToUnspacedHex(record);
    QCOMPARE(lineFor(describeConfigImage(image), label), value);
}

// An empty check column means that no checksum line is expected at all, which frameChecks() treats
// as a separate case.
void TestRecordWords::frameChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("faults");

    const QString hex = frameHex(Mode1Record);
    // The checksum is byte 24 of the frame, after three head bytes and 21 record bytes, so its two
    // digits start at 24 x 2 = 48. The end byte follows at 50.
    const QString sum = hex.mid(48, 2);
    QTest::newRow("good frame") << hex << "checksum: 0x" + sum + ", correct" << QStringList{};
    // Works only while the fixture's true checksum is not 00. The copy is needed because replace()
    // changes the string in place.
    QTest::newRow("wrong checksum") << QString(hex).replace(48, 2, "00")
                                    << "checksum: 0x00, wrong, expected 0x" + sum
                                    << QStringList{"checksum 0x00, expected 0x" + sum};
    const QString maskedSum = "checksum: **, masked in the log, as it would give away the key and password";
    QTest::newRow("masked as logged") << maskedFrameHex(Mode1Record) << maskedSum << QStringList{};
    // Masking the checksum must not stop the other checks: the end byte is still compared and
    // reported.
    QTest::newRow("masked, wrong end") << maskedFrameHex(Mode1Record).replace(50, 2, "AA") << maskedSum
                                       << QStringList{"end byte 0xAA, expected 0x03"};
    QTest::newRow("only the checksum masked")
        << QString(hex).replace(48, 2, "**") << maskedSum << QStringList{};
    // The checksum is readable, but the bytes it covers are partly hidden. It can be called
    // neither right nor wrong, so no fault is expected.
    QTest::newRow("an older log: secrets masked, checksum shown")
        << maskedFrameHex(Mode1Record).replace(48, 2, sum)
        << "checksum: 0x" + sum + ", cannot check: masked digits hide the key or password" << QStringList{};
    // Skips the three head bytes (6 digits) and takes the 21 record bytes (42 digits).
    QTest::newRow("record has no checksum") << hex.mid(6, 42) << "" << QStringList{};
}

void TestRecordWords::frameChecks()
{
    QFETCH(QString, text);
    QFETCH(QString, check);
    QFETCH(QStringList, faults);

    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(text);
    // QVERIFY leaves the function on failure, so the result is not dereferenced below when parsing
    // failed.
    QVERIFY(parsed.ok());
    QStringList said;
    for (const FrameFault& fault : configImageFaults(*parsed))
        said << frameFaultText(fault);
    // The whole list is compared, so an unexpected extra fault fails the row just as a missing one
    // does.
    QCOMPARE(said, faults);

    const QStringList lines = describeConfigImage(*parsed);
    if (check.isEmpty()) {
        QCOMPARE(lines.first(), QStringLiteral("record: 21 bytes, no frame around it"));
        QVERIFY(lineFor(lines, "checksum").startsWith("<no line"));
    } else {
        // lineFor() strips the label, so it is put back to match the full line in the table.
        QCOMPARE(QStringLiteral("checksum: ") + lineFor(lines, "checksum"), check);
    }
    // A wrong checksum has the checksum line above; every other fault a line of its own.
    for (const QString& fault : faults) {
        if (!fault.startsWith("checksum"))
            QVERIFY2(lines.contains("frame fault: " + fault), qPrintable(lines.join('\n')));
    }
}

void TestRecordWords::secretsShownOnlyToTheDecoder()
{
    const QString simText = describeConfig(Mode1Record).join(QLatin1Char('\n'));
    // Looks for the secrets both as plain digits and as spaced() writes them, because a hex dump
    // of the record would give them away too. Letter case is ignored.
    for (const QString& secret : {Key, Password, spaced(Key), spaced(Password), Key.toLower()})
        QVERIFY2(!simText.contains(secret, Qt::CaseInsensitive), qPrintable(secret));

    const Result<ConfigImage, ConfigTextFault> plain = parseConfigText(frameHex(Mode1Record));
    QVERIFY(plain.ok());
    const QStringList lines = describeConfigImage(*plain);
    QCOMPARE(lineFor(lines, "card key"), Key);
    QCOMPARE(lineFor(lines, "password digits"), Password);

    const Result<ConfigImage, ConfigTextFault> masked = parseConfigText(maskedFrameHex(Mode1Record));
    QVERIFY(masked.ok());
    const QStringList maskedLines = describeConfigImage(*masked);
    // One asterisk stands for each hidden digit, twelve for the key and eight for the password,
    // and the note says why they are missing.
    QCOMPARE(lineFor(maskedLines, "card key"), QStringLiteral("************ (masked in the log)"));
    QCOMPARE(lineFor(maskedLines, "password digits"), QStringLiteral("******** (masked in the log)"));
}

void TestRecordWords::oneLineDescribesAttemptWithoutSecrets()
{
    // The order of the joined log lines matters: the write comes first and the failed probe
    // second, and the checks below pick the attempts by index.
    const QList<WriteAttempt> attempts = findWriteAttempts(writeLines(1, 6) + probeLines("10:02:00 000"));
    QCOMPARE(
        describeWriteAttempt(attempts.at(0)),
        QStringLiteral("10:01:00 000  written (00)        Wiegand 34, sector 5 block 21 key B bytes 2-6, "
                       "high byte first, pulse width 8 interval 40 (x 50 us), locked, password in force"));
    QVERIFY(describeWriteAttempt(attempts.at(1)).contains("probe-failed"));
    // In Mode0 the summary says "serial number" where the Mode1 line above gives sector, block,
    // key and byte range, as those have no effect on the output.
    QCOMPARE(summarizeConfig(QByteArray::fromHex("0102000000FFFFFFFFFFFF40002808AA6B1E4D9200")),
             QStringLiteral("Wiegand 26, serial number, low byte first, pulse width 8 interval 40 (x 50 us), "
                            "not locked, password not in force"));
}

QTEST_GUILESS_MAIN(TestRecordWords)
#include "tst_recordwords.moc"
