// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/profilecases.h"
#include "tests/support/programrun.h"
#include "tests/support/testfiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Vorquell;

namespace {

// Mode1, Wiegand 34, bytes 2 to 6 of the block, high byte first; key and password masked.
const QString MaskedLogLine =
    QStringLiteral("14:05:09 047;Sendhex ; AA2015FE04051501************620128085A********017303;");
// The window's defaults: Mode0, Wiegand 26, low byte first.
const QString DefaultFrame = QStringLiteral("AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03");
// Each byte equals its own offset, so an expected value shows which bytes were taken and in what
// order: 0203040506 is bytes 2 to 6, high byte first.
const QString Block = QStringLiteral("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");

// Starts the built program as a process of its own, so the tests see what a user sees: exit
// status, standard output and standard error.
ProgramRun run(const QStringList& args)
{
    return runProgram(CARD_NUMBER_PATH, args);
}

// The columns of the table row that starts with label: label, low-first, high-first.
QStringList row(const QString& out, const QString& label)
{
    // Columns are parted by two or more spaces, because labels and values hold single ones, as in
    // "frame in hex" or "even 0, odd 1".
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList columns = line.trimmed().split(gap);
        // first() is in bounds even on an empty line, for which split gives a list with one empty
        // string.
        if (columns.first() == label)
            return columns;
    }
    // No such row gives an empty list, which then fails the caller's comparison instead of
    // stopping the program.
    return {};
}

using Rows = QList<QStringList>;

} // namespace

// Each case runs the program afresh, so none depends on another. Most tests hold the output
// against fixed values worked out from the card's bytes; the two that match a profile with a
// --format option or with a frame hold two runs against each other.
class TestCardNumber : public QObject
{
    Q_OBJECT

private slots:
    void tableShowsBothOrdersWithTheConfiguredMarked_data();
    void tableShowsBothOrdersWithTheConfiguredMarked();
    void jsonIsOneObjectForTheConfiguredOrder_data();
    void jsonIsOneObjectForTheConfiguredOrder();
    void profileGivesTheRecordTheWindowWouldWrite_data();
    void profileGivesTheRecordTheWindowWouldWrite();
    void everyProfileFormatNameIsTheSameFormat_data();
    void everyProfileFormatNameIsTheSameFormat();
    void profileAndTheFrameItWritesAgree_data();
    void profileAndTheFrameItWritesAgree();
    void refusalsSayWhatIsWrong_data();
    void refusalsSayWhatIsWrong();
    void helpListsExitStatusesAndVersionIsShown();
};

// The first entry of `rows` is the table's heading, with the mark on the configured order; the
// others are rows to be found by their label. A case lists only the rows it is about.
void TestCardNumber::tableShowsBothOrdersWithTheConfiguredMarked_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<Rows>("rows");

    // Low-first reverses E4 3A C9 D2 to D2C93AE4, and 26 bits have room for its last three bytes,
    // C93AE4: facility C9 = 201, card 3AE4 = 15076. The first twelve data bits hold six ones, so
    // even parity adds 0; the last twelve hold six, so odd parity adds 1. The frame 0, data, 1 is
    // 0x19275C9. The dropped byte D2 can take 256 values, hence the warning.
    QTest::newRow("Wiegand 26 from --format")
        << QStringList{"--format", "wiegand26", "--uid", "E4 3A C9 D2"}
        << "warning: Wiegand 26 (韦根26) keeps 3 of the 4 bytes taken, so 256 cards share each number"
        << Rows{{"low-first (configured)", "high-first"},
                {"number N", "D2C93AE4", "E43AC9D2"},
                {"data (24 bits)", "C93AE4", "3AC9D2"},
                {"data bits", "110010010011101011100100", "001110101100100111010010"},
                {"parity bits", "even 0, odd 1", "even 0, odd 1"},
                {"frame (26 bits)", "01100100100111010111001001", "00011101011001001110100101"},
                {"frame in hex", "0x19275C9", "0x07593A5"},
                {"facility", "201", "58"},
                {"card", "15076", "51666"}};
    // Ten digits hold any 32-bit number, the largest being 4294967295, so no byte is dropped and
    // no warning is due. E43AC9D2 is 3829058002.
    QTest::newRow("8H->10D high first keeps every byte")
        << QStringList{"--format", "aba-8h10d", "--byte-order", "high-first", "--uid", "e4:3a:c9:d2"} << ""
        << Rows{{"low-first", "high-first (configured)"},
                {"number N", "D2C93AE4", "E43AC9D2"},
                {"digits", "3536403172", "3829058002"}};
    QTest::newRow("the window's default frame")
        << QStringList{"--frame", DefaultFrame, "--uid", "9BAD35B1"}
        << "warning: Wiegand 26 (韦根26) keeps 3 of the 4 bytes taken, so 256 cards share each number"
        << Rows{{"low-first (configured)", "high-first"}, {"frame in hex", "0x06B5B37", "0x35A6B63"}};
    // Here the range comes from the frame: bytes 2 to 6, five of them, of which Wiegand 34 keeps
    // the last four in each order. Low-first keeps 05040302; 0504 has three ones, so the even bit
    // is 1, and 0302 has three, so the odd bit is 0, giving 0x20A080604. The asterisks over key
    // and password do not hinder the preview.
    QTest::newRow("masked log line, five block bytes for Wiegand 34")
        << QStringList{"--frame", MaskedLogLine, "--block", Block}
        << "warning: Wiegand 34 (韦根34) keeps 4 of the 5 bytes taken, so 256 cards share each number"
        << Rows{{"low-first", "high-first (configured)"},
                {"number N", "0605040302", "0203040506"},
                {"data (32 bits)", "05040302", "03040506"},
                {"parity bits", "even 1, odd 0", "even 1, odd 1"},
                {"frame in hex", "0x20A080604", "0x206080A0D"}};
    // Two bytes are fewer than the format's three, so the number is filled with a zero byte in
    // front: bytes 14 and 15 read low-first are 0F0E, shown as 000F0E, which is 3854.
    QTest::newRow("two block bytes for 4H+2H->10D")
        << QStringList{"--format", "aba-4h2h10d", "--block", Block, "--first-byte", "14", "--last-byte", "15"}
        << ""
        << Rows{{"low-first (configured)", "high-first"},
                {"data (24 bits)", "000F0E", "000E0F"},
                {"digits", "0000003854", "0000003599"}};
}

// Checks one run against a case. The warning belongs to the output, not to standard error, which
// has to stay empty.
void TestCardNumber::tableShowsBothOrdersWithTheConfiguredMarked()
{
    QFETCH(QStringList, args);
    QFETCH(QString, warning);
    QFETCH(Rows, rows);

    const ProgramRun r = run(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // The line break in front ties the word to the start of a line, and the check works both ways:
    // a case without a warning fails if one appears.
    QCOMPARE(r.out.contains("\nwarning: "), !warning.isEmpty());
    if (!warning.isEmpty())
        QVERIFY2(r.out.contains("\n" + warning + "\n"), qPrintable(r.out));
    QVERIFY(r.out.contains("a reader's firmware may differ"));
    // The heading is compared whole, so a mark on the wrong column, or on both, fails.
    QCOMPARE(row(r.out, rows.first().first()), rows.first());
    for (const QStringList& expected : rows.mid(1))
        QCOMPARE(row(r.out, expected.first()), expected);
}

void TestCardNumber::jsonIsOneObjectForTheConfiguredOrder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("object");

    // The object tells only the configured order, unlike the table with its two columns. Facility
    // and card are numbers, while data, bits and digits are strings, which keeps their leading
    // zeros.
    QTest::newRow("Wiegand 26") << QStringList{"--format", "wiegand26", "--uid", "E43AC9D2", "--json"}
                                << QJsonObject{
                                       {"format", "wiegand26"}, {"order", "low-first"},
                                       {"data", "C93AE4"},      {"bits", "01100100100111010111001001"},
                                       {"facility", 201},       {"card", 15076}};
    // Builds a Wiegand 42 line from the Wiegand 34 one: the format code 04 becomes 05 and the
    // checksum byte 73 becomes 72 to go with it. The replacing is done on a copy, as MaskedLogLine
    // is shared. Five bytes fill the 40 data bits, so all of 0203040506 is kept.
    QTest::newRow("Wiegand 42 from a masked log line")
        << QStringList{"--json", "--frame",
                       QString(MaskedLogLine)
                           .replace("Sendhex ; AA2015FE04", "Sendhex ; AA2015FE05")
                           .replace("017303", "017203"),
                       "--block", Block}
        << QJsonObject{{"format", "wiegand42"},
                       {"order", "high-first"},
                       {"data", "0203040506"},
                       {"bits", "100000010000000110000010000000101000001100"}};
    QTest::newRow("8H->10D") << QStringList{"--format", "aba-8h10d", "--uid", "E43AC9D2", "--json"}
                             << QJsonObject{{"format", "aba-8h10d"},
                                            {"order", "low-first"},
                                            {"data", "D2C93AE4"},
                                            {"digits", "3536403172"}};
    // The eight digits are the facility in three places and the card in five: 3A = 58 gives 058,
    // C9D2 gives 51666.
    QTest::newRow("4H+2H->8D, high first")
        << QStringList{"--format", "aba-4h2h8d", "--byte-order", "high-first", "--uid", "E43AC9D2", "--json"}
        << QJsonObject{{"format", "aba-4h2h8d"}, {"order", "high-first"}, {"data", "3AC9D2"},
                       {"digits", "05851666"},   {"facility", 58},        {"card", 51666}};
}

void TestCardNumber::jsonIsOneObjectForTheConfiguredOrder()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, object);

    const ProgramRun r = run(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // One line break, and that at the very end, lets a script read the output as a single line.
    QVERIFY2(r.out.endsWith("}\n") && r.out.count('\n') == 1, qPrintable(r.out));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Whole objects are compared, so an extra or missing key fails, but the order of the keys does
    // not matter.
    QCOMPARE(document.object(), object);
}

// An empty `expected` marks a refusal, and only then is `error` compared. PROFILE in it stands for
// the path of the profile, which is not known until the test has made its folder.
void TestCardNumber::profileGivesTheRecordTheWindowWouldWrite_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QStringList>("card");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected"); // a table row; empty: refused
    QTest::addColumn<QString>("error");

    const QByteArray blockProfile =
        "[profile]\nname=Gate 4\n[output]\nformat=wiegand34\nbyte-order=high-first\n"
        "[data]\nsource=block\ncard=S50\nsector=3\nblock=1\nfirst-byte=11\n"
        "last-byte=14\n";
    // Bytes 11 to 14 are 0B 0C 0D 0E. High first, 0B0C has five ones, so the even bit is 1, and
    // 0D0E has six, so the odd bit is 1: 0x216181A1D.
    QTest::newRow("block data, high first")
        << blockProfile << QStringList{"--block", Block} << 0
        << QStringList{"frame in hex", "0x01C1A1816", "0x216181A1D"} << "";
    // With only the format given, the source is the serial number and the order low-first, so the
    // first number column is the configured one: C93AE4 is 13187812, and 3AC9D2 is 3852754, filled
    // up to ten digits.
    QTest::newRow("defaults but the format")
        << QByteArray("[output]\nformat=aba-6h10d\n") << QStringList{"--uid", "E43AC9D2"} << 0
        << QStringList{"digits", "0013187812", "0003852754"} << "";
    QTest::newRow("serial number for block data")
        << blockProfile << QStringList{"--uid", "E43AC9D2"} << 2 << QStringList{}
        << "--uid: the configuration outputs bytes 11 to 14 of the block (Mode1), not the serial number";
    // A key without effect is refused, not passed over, so that a profile cannot seem to set
    // something it does not.
    QTest::newRow("key that does not apply")
        << QByteArray("[data]\nsource=serial-number\nsector=3\n") << QStringList{"--uid", "E43AC9D2"} << 2
        << QStringList{} << "PROFILE: [data] sector: applies only with source=block";
    // Bytes 0 to 5 are six, one more than a reader outputs. A profile with this range ends with
    // status 2 and the window's own message, while the same range given as options ends with
    // status 1.
    QTest::newRow("range the window refuses")
        << QByteArray("[data]\nsource=block\nfirst-byte=0\nlast-byte=5\n") << QStringList{"--block", Block}
        << 2 << QStringList{} << "PROFILE: the window refuses this profile: 数据块起始结束地址选择错误";
}

void TestCardNumber::profileGivesTheRecordTheWindowWouldWrite()
{
    QFETCH(QByteArray, profile);
    QFETCH(QStringList, card);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("site.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(profile);
    // Closed before the run: until then the bytes may still be in QFile's buffer, where the other
    // process cannot read them.
    file.close();

    const ProgramRun r = run(QStringList{"--profile", path} + card);
    QCOMPARE(r.exitCode, exitCode);
    // A refusal leaves standard output empty and is compared to the last character, so nothing may
    // follow the message but its line break.
    if (expected.isEmpty()) {
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, "vorquell-card-number: " + QString(error).replace("PROFILE", path) + "\n");
    } else {
        QCOMPARE(r.err, QString());
        QCOMPARE(row(r.out, expected.first()), expected);
    }
}

void TestCardNumber::everyProfileFormatNameIsTheSameFormat_data()
{
    // The name serves as the row's title and as the value under test, so a failure tells which
    // format it was.
    QTest::addColumn<QString>("format");
    for (const char* name : {"wiegand26", "wiegand34", "wiegand42", "aba-6h8d", "aba-6h10d", "aba-8h10d",
                             "aba-4h2h8d", "aba-4h2h10d"})
        QTest::newRow(name) << QString(name);
}

// The profile reader and this tool name the formats each in their own table.
void TestCardNumber::everyProfileFormatNameIsTheSameFormat()
{
    QFETCH(QString, format);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("site.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[output]\nformat=" + format.toLatin1() + "\n");
    file.close();

    const ProgramRun fromProfile = run({"--profile", path, "--uid", "E43AC9D2", "--json"});
    QCOMPARE(fromProfile.err, QString());
    // The name is checked before the two outputs are compared: if both runs refused it, both
    // outputs would be empty and would agree.
    QCOMPARE(QJsonDocument::fromJson(fromProfile.out.toUtf8()).object().value("format").toString(), format);
    QCOMPARE(fromProfile.out, run({"--format", format, "--uid", "E43AC9D2", "--json"}).out);
}

void TestCardNumber::profileAndTheFrameItWritesAgree_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("block");

    // The cases come from the shared test support, each with a profile and the frame that belongs
    // to it. readsBlock() tells which kind of card data the configuration accepts, as the wrong
    // kind is refused.
    for (const ProfileCase& c : profileCases())
        QTest::newRow(c.name) << c.profile << c.frame << c.readsBlock();
}

// The preview of a profile is the preview of the frame the window writes from it.
void TestCardNumber::profileAndTheFrameItWritesAgree()
{
    QFETCH(QByteArray, profile);
    QFETCH(QString, frame);
    QFETCH(bool, block);

    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath("site.ini"), profile, 0600);
    const QStringList card = block ? QStringList{"--block", Block} : QStringList{"--uid", "E43AC9D2"};
    const ProgramRun fromProfile = run(QStringList{"--profile", path, "--json"} + card);
    const ProgramRun fromFrame = run(QStringList{"--frame", frame, "--json"} + card);
    // Without this, two runs that never ended could agree with each other and pass.
    QVERIFY(fromProfile.finished);
    // The statuses need only be equal, not 0, so a case refused on both ways passes as well.
    // Standard error is left out of the comparison.
    QCOMPARE(fromProfile.exitCode, fromFrame.exitCode);
    QCOMPARE(fromProfile.out, fromFrame.out);
}

// `error` is the start of the message after the program's name, so a row may stop before the end
// of a long text. Status 2 goes with input that is refused as given; the two rows with status 1
// have a configuration that can be read but yields no output.
void TestCardNumber::refusalsSayWhatIsWrong_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    const QStringList w26{"--format", "wiegand26"};
    QTest::newRow("7-byte serial number")
        << w26 + QStringList{"--uid", "04 3A C9 D2 11 22 33"} << 2
        << "--uid: 7 bytes: a double-size serial number; these conventions cover the 4-byte serial number";
    QTest::newRow("3-byte serial number")
        << w26 + QStringList{"--uid", "3AC9D2"} << 2 << "--uid: 3 bytes; a serial number has 4";
    QTest::newRow("not hex") << w26 + QStringList{"--uid", "E43AC9DG"} << 2
                             << "--uid: 'G' is not a hex digit";
    // The digits are eight in all, an even number, but each group between spaces has to be made of
    // whole bytes, and 3AC is not.
    QTest::newRow("odd digit count") << w26 + QStringList{"--uid", "E4 3AC 9D2"} << 2
                                     << "--uid: '3AC' has an odd number of digits";
    QTest::newRow("empty serial number") << w26 + QStringList{"--uid", " "} << 2 << "--uid: no hex digits";
    QTest::newRow("block for a serial-number configuration")
        << QStringList{"--frame", DefaultFrame, "--block", Block} << 2
        << "--block: the configuration outputs the card's serial number (Mode0), not data from a block";
    QTest::newRow("serial number for a block configuration")
        << QStringList{"--frame", MaskedLogLine, "--uid", "E43AC9D2"} << 2
        << "--uid: the configuration outputs bytes 2 to 6 of the block (Mode1), not the serial number";
    // Fifteen bytes are 30 digits and 14 spaces, so the first 44 characters end just after byte
    // 0E.
    QTest::newRow("short block") << w26 + QStringList{"--block", Block.left(44)} << 2
                                 << "--block: 15 bytes; a block has 16";
    QTest::newRow("unknown format") << QStringList{"--format", "wiegand-26", "--uid", "E43AC9D2"} << 2
                                    << "--format: 'wiegand-26' is none of wiegand26, wiegand34,";
    QTest::newRow("unknown byte order") << w26 + QStringList{"--byte-order", "low", "--uid", "E43AC9D2"} << 2
                                        << "--byte-order: 'low' is neither low-first nor high-first";
    QTest::newRow("byte order with a frame")
        << QStringList{"--frame", DefaultFrame, "--byte-order", "high-first", "--uid", "E43AC9D2"} << 2
        << "--byte-order: goes with --format; a profile or frame carries its own";
    QTest::newRow("no configuration")
        << QStringList{"--uid", "E43AC9D2"} << 2 << "arguments: give one configuration";
    QTest::newRow("two configurations") << QStringList{"--frame", DefaultFrame, "--uid", "E43AC9D2"} + w26
                                        << 2 << "arguments: give one configuration";
    QTest::newRow("no card") << w26 << 2 << "arguments: give the card as --uid HEX";
    QTest::newRow("both cards") << w26 + QStringList{"--uid", "E43AC9D2", "--block", Block} << 2
                                << "arguments: give the card as --uid HEX";
    QTest::newRow("serial number twice")
        << w26 + QStringList{"--uid", "E43AC9D2", "--uid", "11223344"} << 2 << "--uid: given more than once";
    QTest::newRow("byte range with a serial number")
        << w26 + QStringList{"--uid", "E43AC9D2", "--first-byte", "1"} << 2
        << "arguments: --first-byte and --last-byte go with --block";
    // Offsets count from 0 and the last one is included, so 15 is the highest and 16 the first
    // that is refused.
    QTest::newRow("byte offset out of the block")
        << w26 + QStringList{"--block", Block, "--last-byte", "16"} << 2
        << "--last-byte: '16' is not a byte offset from 0 to 15";
    QTest::newRow("six block bytes")
        << w26 + QStringList{"--block", Block, "--first-byte", "0", "--last-byte", "5"} << 1
        << "configuration: bytes 0 to 5 of the block: 6 bytes, more than the 5 a "
           "reader outputs";
    // Position 48 is where the frame's checksum FC stands, after 24 bytes of two digits each. Only
    // it is changed, so the message can name both the value found and the one expected.
    QTest::newRow("frame with a wrong checksum")
        << QStringList{"--frame", QString(DefaultFrame).replace(48, 2, "00"), "--uid", "E43AC9D2"} << 2
        << "--frame: checksum 0x00, expected 0xFC";
    QTest::newRow("the writer's reply as a frame")
        << QStringList{"--frame", "02 00 20 22 03", "--uid", "E43AC9D2"} << 2
        << "--frame: cannot read: 5 bytes";
    // These are 21 bytes, the record alone, without the three bytes in front of it and the
    // checksum and end byte behind it that DefaultFrame has. --frame takes that form too, so the
    // refusal is about the code 33 and not about the length.
    QTest::newRow("record with an unknown format code")
        << QStringList{"--frame", "0133000000FFFFFFFFFFFF40002808AA6B1E4D9200", "--uid", "E43AC9D2"} << 1
        << "--frame: output format code 0x33 is none of the readers' formats";
    // This path exists and could be opened on Linux, so the refusal comes from the kind of file,
    // not from a failure to read it.
    QTest::newRow("a profile that is a kernel file")
        << QStringList{"--profile", "/proc/self/status", "--uid", "E43AC9D2"} << 2
        << "/proc/self/status: not a regular file (a file of the kernel's /proc or /sys), left unread";
    QTest::newRow("unexpected argument")
        << w26 + QStringList{"--uid", "E43AC9D2", "extra"} << 2 << "extra: unexpected argument";
    // The wording after "arguments: " is that of Qt's command line parser, full stop included.
    QTest::newRow("unknown option") << w26 + QStringList{"--uid", "E43AC9D2", "--profle", "x"} << 2
                                    << "arguments: Unknown option 'profle'.";
}

// A script must be able to tell a refusal from a result: nothing on standard output, and one line
// on standard error that begins with the program's name.
void TestCardNumber::refusalsSayWhatIsWrong()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    const ProgramRun r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("vorquell-card-number: " + error), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
}

// Only the parts of the help that users and scripts lean on are compared, so other wording may
// change freely.
void TestCardNumber::helpListsExitStatusesAndVersionIsShown()
{
    const ProgramRun help = run({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(
        "Usage: vorquell-card-number (--profile FILE | --frame HEX | --format F [--byte-order O]) "
        "(--uid HEX | --block HEX) [--json]\n"));
    QVERIFY(help.out.contains("Exit status: 0 the output was shown; 1 "));
    QVERIFY(help.out.contains("a reader's firmware may differ"));

    const ProgramRun version = run({"--version"});
    QCOMPARE(version.exitCode, 0);
    // The pattern asks for two numbers and a dot, not for a certain version, so a new release does
    // not break the test.
    QVERIFY2(QRegularExpression("^vorquell-card-number \\d+\\.\\d+\n$").match(version.out).hasMatch(),
             qPrintable(version.out));
}

QTEST_GUILESS_MAIN(TestCardNumber)
#include "tst_cardnumber.moc"
