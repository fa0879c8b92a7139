// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configdecoder.h"

#include "protocol/configframe.h"
#include "protocol/configrecord.h"
#include "protocol/framereader.h"
#include "protocol/hexcodec.h"

namespace Vorquell {

namespace {

using namespace Protocol;
// Reads a frame or record back from hex text, typed or copied from a log. parseConfigText cuts out
// the data, parses it with '*' allowed, tells frame from record by the byte count and refuses a
// mask on a byte that is not secret. The image keeps the digits beside the bytes because only they
// show what was masked, which configImageFaults needs to know.
constexpr QChar Masked = QLatin1Char('*');

// The data piece of a log line "time;direction; DATA;", or the text itself.
QString dataPiece(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(';'));
    // Stops before the last piece, as the data is the piece after the one ending in "hex".
    // Trimming lets the padded "Sendhex " match.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i].trimmed().endsWith(QLatin1String("hex")))
            return pieces[i + 1];
    }
    return text;
}

} // namespace

QByteArray ConfigImage::record() const
{
    return isFrame ? bytes.mid(FrameRecordOffset, Protocol::ConfigRecordSize) : bytes;
}

bool ConfigImage::checksumMasked() const
{
    // Two digits stand for each byte, so byte n starts at digit 2n.
    return isFrame && digits.mid(2 * FrameChecksumOffset, 2).contains(Masked);
}

Result<ConfigImage, ConfigTextFault> parseConfigText(const QString& text)
{
    const Result<StrictHex, HexFault> read = parseStrictHex(dataPiece(text), HexSeparators::Blanks, Masked);
    if (!read)
        return failure(ConfigTextFault{ConfigTextFault::NotHex, read.fault(), 0});
    const StrictHex& hex = read.value();

    const int count = static_cast<int>(hex.bytes.size());
    if (count != Protocol::ConfigFrameSize && count != Protocol::ConfigRecordSize) {
        return failure(ConfigTextFault{ConfigTextFault::ByteCount, {}, count});
    }
    ConfigImage image;
    image.isFrame = count == Protocol::ConfigFrameSize;
    image.digits = hex.digits;
    image.bytes = hex.bytes;
    // Secret bytes are counted from the start of the record. In a frame, the header bytes get
    // negative offsets, which are never secret.
    const int recordStart = image.isFrame ? FrameRecordOffset : 0;
    for (int i = 0; i < count; ++i) {
        const bool maskable =
            isSecretRecordByte(i - recordStart) || (image.isFrame && i == FrameChecksumOffset);
        // One '*' is enough to make the byte count as masked.
        if (hex.digits.mid(2 * i, 2).contains(Masked) && !maskable) {
            return failure(ConfigTextFault{ConfigTextFault::MaskedDigits, {}, i});
        }
    }
    return image;
}

QList<FrameFault> configImageFaults(const ConfigImage& image)
{
    if (!image.isFrame)
        return {};
    // A mask on any byte skips the check, even when the checksum is readable: masked digits read
    // as zero and would falsify the sum.
    return configFrameFaults(image.bytes, image.masked() ? ChecksumCheck::Skip : ChecksumCheck::Verify);
}

} // namespace Vorquell
