// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/profile.h"
#include "protocol/configdecoder.h"
#include "protocol/hexcodec.h"
#include "protocol/readerconfig.h"
#include "tools/cardnumberreport.h"
#include "tools/commandline.h"
#include "tools/words/configwords.h"
#include "tools/words/environmentwords.h"
#include "tools/words/profilewords.h"
#include "tools/words/protocolwords.h"
#include "tools/words/readerwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace Vorquell {

namespace {

// parseArguments puts this in place of the first line of Qt's help text. --first-byte and
// --last-byte are listed further down, among the options.
const char* const Synopsis =
    "vorquell-card-number (--profile FILE | --frame HEX | --format F [--byte-order O]) "
    "(--uid HEX | --block HEX) [--json]";

// %1 and %2 are filled by two chained arg() calls in parseArguments, the serial number's byte
// count first and the block's second. Each call replaces the lowest placeholder left, so a new one
// must keep that order, and the text must not hold any other % followed by a digit.
const char* const Description =
    R"(Shows what a reader of the family sends for a card under a configuration: the
bytes it takes, the number N they make, and for Wiegand the data, parity and frame
bits, for ABA the digits. Both byte orders are shown side by side, the configured one
marked, so the number printed on a card can be matched at once.

The configuration comes from a profile, from a logged write frame or record (masked key
and password digits allowed) or from --format and --byte-order. The card is given as its serial
number (--uid, %1 bytes as read from the card) for a configuration that outputs the
serial number, or as the %2 bytes of the block (--block) for one that outputs block
data; then the bytes from the configuration's first to last byte offset are taken.)";

// The one placeholder takes the whole text of formatList, its line breaks included. The text
// begins with a line break because it is printed straight after Qt's list of options.
const char* const Epilog = R"(
Conventions (the common ones; a reader's firmware may differ): with low-first the first
byte read is the least significant; Wiegand 26, 34 and 42 keep the low 24, 32 and 40
bits of N with an even-parity bit over the high half in front and an odd-parity bit
over the low half behind; ABA 6H keeps 24 bits, 8H 32 bits, 4H+2H gives the facility
(bits 23..16) and the card (bits 15..0) as separate digits.

%1. Byte orders: low-first (the default) and high-first.

Exit status: 0 the output was shown; 1 the configuration holds a value for which no
reader output is known (an unknown data mode, format code or byte order, or a byte
range a reader cannot output); 2 bad arguments, a profile or frame that cannot be read,
a frame with a fault, a profile the window would refuse, or card data that is not hex, has the wrong length or does not go with the
configuration.

Examples:
  vorquell-card-number --format wiegand26 --uid "E4 3A C9 D2"
  vorquell-card-number --frame AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03 \
      --uid E43AC9D2 --json
)";

// These values go through run and main to become the exit status of the process, and Epilog
// documents them for scripts. A changed or added value needs the same change there.
enum Status
{
    Shown = ExitSuccess,
    NoKnownOutput = 1,
    BadInput = ExitBadArguments
};

// where: the option or file at fault; empty when the message names it itself.
Status refuse(Status status, const QString& where, const QString& message)
{
    printError(where.isEmpty() ? message : where + QStringLiteral(": ") + message);
    return status;
}

// One of these is chosen per run, because misuse refuses arguments that name no configuration or
// more than one.
enum class ConfigSource
{
    Profile,
    Frame,
    Format
};

// Filled by parseArguments and read by run and readConfig. The source says which field counts:
// configText for Profile and Frame, formatConfig for Format. The other one keeps its default.
struct Options
{
    ConfigSource source = ConfigSource::Format;
    QString configText;        // the profile's path or the frame's text
    ReaderConfig formatConfig; // with --format
    DataSource given = DataSource::SerialNumber;
    QString cardOption; // --uid or --block
    // Still the text as typed. run parses it as hex after the configuration has been accepted, so
    // a bad configuration is reported before bad card data.
    QString cardText;
    bool json = false;
};

// config may be used only when status is Shown. Otherwise it is a default value, and run hands
// status, where and error to refuse.
struct ConfigInput
{
    ReaderConfig config;
    Status status = Shown;
    QString where;
    QString error;
};

// The profile's configuration as the window would write it, so the preview sees what the card carries.
ConfigInput configFromProfile(const QString& path)
{
    Result<Profile, ProfileError> read = readProfile(path);
    if (!read.ok())
        return {
            {}, BadInput, QString(), profileErrorText(read.fault())}; // names the file, and the key at fault
    // The key and password do not change what a reader sends; any valid digits stand in for them.
    read.value().fillStartSecrets(QStringLiteral("000000000000"), QStringLiteral("00000000"));
    // This comes before the reader check below, so a profile the window refuses ends with status
    // 2, and status 1 is left for an accepted profile whose reader output is not known.
    if (const std::optional<ConfigRejection> rejection = configRejection(read->configuration)) {
        return {{},
                BadInput,
                path,
                QStringLiteral("the window refuses this profile: ") + rejectionText(*rejection)};
    }
    const ReaderConfig config = readerConfig(read->configuration);
    if (const Result<void, ReaderConfigFault> known = checkReaderConfig(config); !known)
        return {{}, NoKnownOutput, path, readerConfigFaultText(known.fault())};
    return {config, Shown, {}, {}};
}

// Read from the table of formats, so the help and the message about an unknown --format list the
// same names.
QStringList formatNames()
{
    QStringList names;
    for (const OutputFormat& f : outputFormats())
        names << f.nameText();
    return names;
}

// "Formats:" and every format's name, filled into lines as wide as the rest of the help.
QString formatList()
{
    // fillLines breaks at blanks only, so a format's name is never split between two lines.
    return fillLines(QStringLiteral("Formats: ") + formatNames().join(QLatin1Char(' ')), 87);
}

// The options, made once so that every piece of the parsing names the same ones.
struct OptionSet
{
    QCommandLineOption profile{"profile", "The configuration of a profile (INI file).", "FILE"};
    QCommandLineOption frame{"frame", "The configuration of a logged write frame or record.", "HEX"};
    QCommandLineOption format{"format", "The configuration's output format (see below).", "F"};
    QCommandLineOption byteOrder{"byte-order", "With --format: low-first (default) or high-first.", "O"};
    // The default shown here and for --last-byte is read from a fresh ReaderConfig, the same
    // defaults formatConfig starts from, so help and behaviour cannot drift apart.
    QCommandLineOption firstByte{"first-byte",
                                 QStringLiteral("With --format and --block: first byte taken (default %1).")
                                     .arg(ReaderConfig().firstByte),
                                 "N"};
    QCommandLineOption lastByte{"last-byte",
                                QStringLiteral("With --format and --block: last byte taken (default %1).")
                                    .arg(ReaderConfig().lastByte),
                                "N"};
    QCommandLineOption uid{
        "uid",
        QStringLiteral("The card's %1-byte serial number, as read from the card.").arg(SerialNumberBytes),
        "HEX"};
    QCommandLineOption block{
        "block", QStringLiteral("The %1 bytes of the block the configuration reads.").arg(BlockBytes), "HEX"};
    QCommandLineOption json{"json", "One JSON object for the configured byte order."};
};

// Each option in OptionSet has a single name, so the first is the one the user typed, as in
// "--uid".
QString optionName(const QCommandLineOption& option)
{
    return QStringLiteral("--") + option.names().first();
}

// Joins place and message the way refuse does, but returns the text so that badArguments can print
// it.
QString at(const QString& where, const QString& message)
{
    return where + QStringLiteral(": ") + message;
}

// The first option given twice, missing or where it does not belong; empty when there is none.
QString misuse(const QCommandLineParser& parser, const OptionSet& o)
{
    // values() holds one entry for each time an option was given, so "--uid A --uid B" gives 2 and
    // is refused instead of one value quietly winning. --json takes no value and is not in this
    // list.
    for (const QCommandLineOption& option :
         {o.profile, o.frame, o.format, o.byteOrder, o.firstByte, o.lastByte, o.uid, o.block}) {
        if (parser.values(option).size() > 1)
            return at(optionName(option), QStringLiteral("given more than once"));
    }
    // Each isSet counts as 0 or 1. No configuration gives 0 and --profile with --frame gives 2,
    // and both are refused; the checks below rely on exactly one being set.
    if (parser.isSet(o.profile) + parser.isSet(o.frame) + parser.isSet(o.format) != 1) {
        return at(QStringLiteral("arguments"),
                  QStringLiteral("give one configuration: --profile FILE, --frame HEX or --format F"));
    }
    // The two are equal when both or neither were given, so one test covers both mistakes.
    if (parser.isSet(o.uid) == parser.isSet(o.block)) {
        return at(QStringLiteral("arguments"),
                  QStringLiteral("give the card as --uid HEX (its serial number) or --block HEX (16 bytes)"));
    }
    // Since exactly one source is set by now, a missing --format means --profile or --frame.
    if (!parser.isSet(o.format)) {
        for (const QCommandLineOption& option : {o.byteOrder, o.firstByte, o.lastByte}) {
            if (parser.isSet(option))
                return at(optionName(option),
                          QStringLiteral("goes with --format; a profile or frame carries its own"));
        }
    }
    // With a profile or frame the loop above has already returned for these two options, so this
    // test catches --format used with --uid.
    if (!parser.isSet(o.block) && (parser.isSet(o.firstByte) || parser.isSet(o.lastByte)))
        return at(QStringLiteral("arguments"),
                  QStringLiteral("--first-byte and --last-byte go with --block"));
    return {};
}

// The configuration --format, --byte-order and the bytes taken from a block name.
Parsed<ReaderConfig> formatConfig(const QCommandLineParser& parser, const OptionSet& o, DataSource given)
{
    // Starts from the defaults, so the byte order and offsets keep them when their options are not
    // given.
    ReaderConfig config;
    config.format = outputFormatByName(parser.value(o.format));
    if (!config.format) {
        return badArguments<ReaderConfig>(
            at(QStringLiteral("--format"),
               QStringLiteral("'%1' is none of %2")
                   .arg(parser.value(o.format), formatNames().join(QStringLiteral(", ")))));
    }
    if (parser.isSet(o.byteOrder)) {
        const std::optional<ByteOrder> order = byteOrderByName(parser.value(o.byteOrder));
        if (!order) {
            return badArguments<ReaderConfig>(at(
                QStringLiteral("--byte-order"),
                QStringLiteral("'%1' is neither low-first nor high-first").arg(parser.value(o.byteOrder))));
        }
        config.order = *order;
    }
    // The source follows the card option, so a configuration made from --format matches the kind
    // of card data given. A profile or frame brings its own source, which may differ.
    config.source = given;
    // Each option is paired with a pointer to the field it sets, so the loop writes straight into
    // config.
    for (const auto& [option, offset] :
         {std::pair{o.firstByte, &config.firstByte}, {o.lastByte, &config.lastByte}}) {
        if (!parser.isSet(option))
            continue;
        bool ok = false;
        *offset = parser.value(option).toInt(&ok);
        // toInt gives 0 for text that is not a number, which would pass as an offset, so ok has to
        // be tested as well. Whether first and last fit together is not compared here; readConfig
        // passes the result to checkReaderConfig.
        if (!ok || *offset < 0 || *offset >= BlockBytes) {
            return badArguments<ReaderConfig>(
                at(optionName(option),
                   QStringLiteral("'%1' is not a byte offset from 0 to 15").arg(parser.value(option))));
        }
    }
    return config;
}

// Every early return has already printed what the user should see, help, version or an error, so
// main only has to return the status.
Parsed<Options> parseArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description).arg(SerialNumberBytes).arg(BlockBytes));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const OptionSet o;
    parser.addOptions(
        {o.profile, o.frame, o.format, o.byteOrder, o.firstByte, o.lastByte, o.uid, o.block, o.json});

    // parse() reports a failure back, where process() would end the program itself with Qt's own
    // message and exit status.
    if (!parser.parse(arguments))
        return badArguments<Options>(
            at(QStringLiteral("arguments"), parser.errorText() + QStringLiteral("; see --help")));
    // Help and version are handled before misuse runs; otherwise a bare --help would be refused
    // for naming no configuration and no card.
    if (parser.isSet(help)) {
        // Qt's usage line names the path the program was started by and no option.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: ") + QString::fromUtf8(Synopsis));
        std::fputs((text + QString::fromUtf8(Epilog).arg(formatList())).toLocal8Bit().constData(), stdout);
        return Parsed<Options>::exit(Shown);
    }
    if (parser.isSet(version)) {
        printVersion();
        return Parsed<Options>::exit(Shown);
    }
    if (!parser.positionalArguments().isEmpty())
        return badArguments<Options>(
            at(parser.positionalArguments().first(), QStringLiteral("unexpected argument; see --help")));
    if (const QString wrong = misuse(parser, o); !wrong.isEmpty())
        return badArguments<Options>(wrong);

    Options options;
    options.given = parser.isSet(o.uid) ? DataSource::SerialNumber : DataSource::Block;
    // misuse has made sure that exactly one of the two is set, so not being --uid means --block.
    // The reference points into o, which lives until the function returns.
    const QCommandLineOption& cardOption = options.given == DataSource::SerialNumber ? o.uid : o.block;
    options.cardOption = optionName(cardOption);
    options.cardText = parser.value(cardOption);
    options.json = parser.isSet(o.json);
    if (parser.isSet(o.profile)) {
        options.source = ConfigSource::Profile;
        options.configText = parser.value(o.profile);
        return options;
    }
    if (parser.isSet(o.frame)) {
        options.source = ConfigSource::Frame;
        options.configText = parser.value(o.frame);
        return options;
    }
    // formatConfig has printed its own error through badArguments, so only the exit status is
    // carried over into the other Parsed type.
    const Parsed<ReaderConfig> config = formatConfig(parser, o, options.given);
    if (!config.runs())
        return Parsed<Options>::exit(config.exitStatus());
    options.formatConfig = config.options();
    return options;
}

// The configuration the options name; on failure the status to exit with, the error reported.
ConfigInput readConfig(const Options& options)
{
    // Format and Profile return from inside the switch. Frame leaves it, and the rest of the
    // function handles the text of the frame or record.
    switch (options.source) {
    case ConfigSource::Format:
        if (const Result<void, ReaderConfigFault> known = checkReaderConfig(options.formatConfig); !known)
            return {{}, NoKnownOutput, QStringLiteral("configuration"), readerConfigFaultText(known.fault())};
        return {options.formatConfig, Shown, {}, {}};
    case ConfigSource::Profile:
        return configFromProfile(options.configText);
    case ConfigSource::Frame:
        break;
    }
    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(options.configText);
    if (!parsed) {
        return {{},
                BadInput,
                QStringLiteral("--frame"),
                QStringLiteral("cannot read: ") + configTextFaultText(parsed.fault())};
    }
    // Faults are looked for before the record is decoded, so a damaged frame ends with status 2.
    // Status 1 then means the frame was accepted but holds a value with no known output.
    const QList<FrameFault> faults = configImageFaults(*parsed);
    if (!faults.isEmpty()) {
        return {{},
                BadInput,
                QStringLiteral("--frame"),
                frameFaultsText(faults) + QStringLiteral(": no writer takes this frame")};
    }
    const Result<ReaderConfig, ReaderConfigFault> fromRecord = readerConfigFromRecord(parsed->record());
    if (!fromRecord)
        return {{}, NoKnownOutput, QStringLiteral("--frame"), readerConfigFaultText(fromRecord.fault())};
    return {*fromRecord, Shown, {}, {}};
}

// Works in the order configuration, card hex, bytes taken, output, and stops at the first failure
// with one message. Both output branches dereference config.format without a test, so readConfig
// must return Shown only for a configuration that has a format.
int run(const Options& options)
{
    const ConfigInput in = readConfig(options);
    if (in.status != Shown)
        return refuse(in.status, in.where, in.error);
    const ReaderConfig& config = in.config;

    // Digit pairs, spaced, run together or separated by colons as readers and phones print them.
    const Result<StrictHex, HexFault> cardData =
        parseStrictHex(options.cardText, HexSeparators::BlanksAndColons);
    if (!cardData)
        return refuse(BadInput, options.cardOption, hexFaultText(cardData.fault()));
    // takeBytes gets the kind of card data along with the configuration, and a fault is reported
    // against --uid or --block with status 2, because here it is the card option the user has to
    // change.
    const Result<QByteArray, ReaderConfigFault> taken = takeBytes(config, options.given, cardData->bytes);
    if (!taken)
        return refuse(BadInput, options.cardOption, readerConfigFaultText(taken.fault()));

    // JSON carries the configured byte order alone, so a script need not choose; the text report
    // shows both orders.
    if (options.json) {
        printLine(stdout,
                  QString::fromUtf8(cardNumberJson(readerOutput(*config.format, *taken, config.order))));
        return Shown;
    }
    for (const QString& line : cardNumberReport(config, *taken))
        printLine(stdout, line);
    return Shown;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

int main(int argc, char* argv[])
{
    // The application object has to exist before arguments() is called, and setUpProgram has to
    // run before any error is printed, because printError begins each message with the application
    // name.
    QCoreApplication app(argc, argv);
    setUpProgram("vorquell-card-number");
    if (const QString fault = argumentsNotTextFault(argc, argv); !fault.isEmpty()) {
        printError(fault);
        return ExitBadArguments;
    }
    const Parsed<Options> parsed = parseArguments(app.arguments());
    return parsed.runs() ? run(parsed.options()) : parsed.exitStatus();
}
