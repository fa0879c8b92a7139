#include "mastercard/profile.h"
#include "protocol/configdecoder.h"
#include "protocol/hexcodec.h"
#include "protocol/readerconfig.h"
#include "tools/cardnumberreport.h"
#include "tools/commandline.h"
#include "tools/words/configwords.h"
#include "tools/words/profilewords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace Vorquell {

namespace {

const char* const Synopsis =
    "vorquell-card-number (--profile FILE | --frame HEX | --format F [--byte-order O]) "
    "(--uid HEX | --block HEX) [--json]";

const char* const Description =
    R"(Shows what a reader of the family sends for a card under a configuration: the
bytes it takes, the number N they make, and for Wiegand the data, parity and frame
bits, for ABA the digits. Both byte orders are shown side by side, the configured one
marked, so the number printed on a card can be matched at once.

The configuration comes from a profile, from a logged write frame or record (masked key
and password digits allowed) or from --format and --byte-order. The card is given as its serial
number (--uid, 4 bytes as read from the card) for a configuration that outputs the
serial number, or as the 16 bytes of the block (--block) for one that outputs block
data; then the bytes from the configuration's first to last byte offset are taken.)";

const char* const Epilog = R"(
Conventions (the common ones; a reader's firmware may differ): with low-first the first
byte read is the least significant; Wiegand 26, 34 and 42 keep the low 24, 32 and 40
bits of N with an even-parity bit over the high half in front and an odd-parity bit
over the low half behind; ABA 6H keeps 24 bits, 8H 32 bits, 4H+2H gives the facility
(bits 23..16) and the card (bits 15..0) as separate digits.

Formats: wiegand26 wiegand34 wiegand42 aba-6h8d aba-6h10d aba-8h10d aba-4h2h8d
aba-4h2h10d. Byte orders: low-first (the default) and high-first.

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

enum class ConfigSource
{
    Profile,
    Frame,
    Format
};

struct Options
{
    ConfigSource source = ConfigSource::Format;
    QString configText;        // the profile's path or the frame's text
    ReaderConfig formatConfig; // with --format
    DataSource given = DataSource::SerialNumber;
    QString cardOption; // --uid or --block
    QString cardText;
    bool json = false;
};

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
    if (const std::optional<ConfigRejection> rejection = configRejection(read->configuration)) {
        return {{},
                BadInput,
                path,
                QStringLiteral("the window refuses this profile: ") + rejectionText(*rejection)};
    }
    const ReaderConfig config = readerConfig(read->configuration);
    if (const QString fault = readerConfigFault(config); !fault.isEmpty())
        return {{}, NoKnownOutput, path, fault};
    return {config, Shown, {}, {}};
}

QString formatNames()
{
    QStringList names;
    for (const OutputFormat& f : outputFormats())
        names << f.nameText();
    return names.join(QStringLiteral(", "));
}

Parsed<Options> parseArguments(const QStringList& arguments)
{
    const auto bad = [](const QString& where, const QString& message) {
        return badArguments<Options>(where + QStringLiteral(": ") + message);
    };
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption profile("profile", "The configuration of a profile (INI file).", "FILE");
    const QCommandLineOption frame("frame", "The configuration of a logged write frame or record.", "HEX");
    const QCommandLineOption format("format", "The configuration's output format (see below).", "F");
    const QCommandLineOption byteOrder("byte-order", "With --format: low-first (default) or high-first.",
                                       "O");
    const QCommandLineOption firstByte("first-byte",
                                       "With --format and --block: first byte taken (default 0).", "N");
    const QCommandLineOption lastByte("last-byte", "With --format and --block: last byte taken (default 4).",
                                      "N");
    const QCommandLineOption uid("uid", "The card's 4-byte serial number, as read from the card.", "HEX");
    const QCommandLineOption block("block", "The 16 bytes of the block the configuration reads.", "HEX");
    const QCommandLineOption json("json", "One JSON object for the configured byte order.");
    parser.addOptions({profile, frame, format, byteOrder, firstByte, lastByte, uid, block, json});

    if (!parser.parse(arguments))
        return bad(QStringLiteral("arguments"), parser.errorText() + QStringLiteral("; see --help"));
    if (parser.isSet(help)) {
        // Qt's usage line names the path the program was started by and no option.
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')),
                     QStringLiteral("Usage: ") + QString::fromUtf8(Synopsis));
        std::fputs((text + QString::fromUtf8(Epilog)).toLocal8Bit().constData(), stdout);
        return Parsed<Options>::exit(Shown);
    }
    if (parser.isSet(version)) {
        printVersion();
        return Parsed<Options>::exit(Shown);
    }
    if (!parser.positionalArguments().isEmpty())
        return bad(parser.positionalArguments().first(), QStringLiteral("unexpected argument; see --help"));
    for (const QCommandLineOption& option :
         {profile, frame, format, byteOrder, firstByte, lastByte, uid, block}) {
        if (parser.values(option).size() > 1)
            return bad("--" + option.names().first(), QStringLiteral("given more than once"));
    }
    if (parser.isSet(profile) + parser.isSet(frame) + parser.isSet(format) != 1) {
        return bad(QStringLiteral("arguments"),
                   QStringLiteral("give one configuration: --profile FILE, --frame HEX or --format F"));
    }
    if (parser.isSet(uid) == parser.isSet(block)) {
        return bad(
            QStringLiteral("arguments"),
            QStringLiteral("give the card as --uid HEX (its serial number) or --block HEX (16 bytes)"));
    }
    if (!parser.isSet(format)) {
        for (const QCommandLineOption& option : {byteOrder, firstByte, lastByte}) {
            if (parser.isSet(option)) {
                return bad("--" + option.names().first(),
                           QStringLiteral("goes with --format; a profile or frame carries its own"));
            }
        }
    }
    if (!parser.isSet(block) && (parser.isSet(firstByte) || parser.isSet(lastByte))) {
        return bad(QStringLiteral("arguments"),
                   QStringLiteral("--first-byte and --last-byte go with --block"));
    }

    Options options;
    options.given = parser.isSet(uid) ? DataSource::SerialNumber : DataSource::Block;
    const QCommandLineOption& cardOption = options.given == DataSource::SerialNumber ? uid : block;
    options.cardOption = "--" + cardOption.names().first();
    options.cardText = parser.value(cardOption);
    options.json = parser.isSet(json);
    if (parser.isSet(profile)) {
        options.source = ConfigSource::Profile;
        options.configText = parser.value(profile);
        return options;
    }
    if (parser.isSet(frame)) {
        options.source = ConfigSource::Frame;
        options.configText = parser.value(frame);
        return options;
    }

    ReaderConfig& config = options.formatConfig;
    config.format = outputFormatByName(parser.value(format));
    if (!config.format) {
        return bad(QStringLiteral("--format"),
                   QStringLiteral("'%1' is none of %2").arg(parser.value(format), formatNames()));
    }
    if (parser.isSet(byteOrder)) {
        const std::optional<ByteOrder> order = byteOrderByName(parser.value(byteOrder));
        if (!order) {
            return bad(
                QStringLiteral("--byte-order"),
                QStringLiteral("'%1' is neither low-first nor high-first").arg(parser.value(byteOrder)));
        }
        config.order = *order;
    }
    config.source = options.given;
    for (const auto& [option, offset] :
         {std::pair{firstByte, &config.firstByte}, {lastByte, &config.lastByte}}) {
        if (!parser.isSet(option))
            continue;
        bool ok = false;
        *offset = parser.value(option).toInt(&ok);
        if (!ok || *offset < 0 || *offset >= BlockBytes) {
            return bad("--" + option.names().first(),
                       QStringLiteral("'%1' is not a byte offset from 0 to 15").arg(parser.value(option)));
        }
    }
    return options;
}

// The configuration the options name; on failure the status to exit with, the error reported.
ConfigInput readConfig(const Options& options)
{
    switch (options.source) {
    case ConfigSource::Format:
        if (const QString fault = readerConfigFault(options.formatConfig); !fault.isEmpty())
            return {{}, NoKnownOutput, QStringLiteral("configuration"), fault};
        return {options.formatConfig, Shown, {}, {}};
    case ConfigSource::Profile:
        return configFromProfile(options.configText);
    case ConfigSource::Frame:
        break;
    }
    const ConfigTextResult parsed = parseConfigText(options.configText);
    if (!parsed.ok())
        return {{}, BadInput, QStringLiteral("--frame"), QStringLiteral("cannot read: ") + parsed.error};
    const QStringList faults = configImageFaults(parsed.image);
    if (!faults.isEmpty()) {
        return {{},
                BadInput,
                QStringLiteral("--frame"),
                faults.join(QStringLiteral("; ")) + QStringLiteral(": no writer takes this frame")};
    }
    const ReaderConfigResult fromRecord = readerConfigFromRecord(parsed.image.record());
    if (!fromRecord.ok())
        return {{}, NoKnownOutput, QStringLiteral("--frame"), fromRecord.error};
    return {fromRecord.config, Shown, {}, {}};
}

int run(const Options& options)
{
    const ConfigInput in = readConfig(options);
    if (in.status != Shown)
        return refuse(in.status, in.where, in.error);
    const ReaderConfig& config = in.config;

    // Digit pairs, spaced, run together or separated by colons as readers and phones print them.
    const StrictHex cardData = parseStrictHex(options.cardText, HexSeparators::BlanksAndColons);
    if (!cardData.error.isEmpty())
        return refuse(BadInput, options.cardOption, cardData.error);
    const TakenBytes taken = takeBytes(config, options.given, cardData.bytes);
    if (!taken.ok())
        return refuse(BadInput, options.cardOption, taken.error);

    if (options.json) {
        printLine(stdout,
                  QString::fromUtf8(cardNumberJson(readerOutput(*config.format, taken.bytes, config.order))));
        return Shown;
    }
    for (const QString& line : cardNumberReport(config, taken.bytes))
        printLine(stdout, line);
    return Shown;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    setUpProgram("vorquell-card-number");
    const Parsed<Options> parsed = parseArguments(app.arguments());
    return parsed.runs() ? run(parsed.options()) : parsed.exitStatus();
}
