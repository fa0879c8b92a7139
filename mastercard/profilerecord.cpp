#include "mastercard/profilerecord.h"

#include "protocol/cardlayout.h"
#include "protocol/configrecord.h"
#include "protocol/decodedrecord.h"
#include "protocol/hexcodec.h"

namespace Vorquell {

namespace {

using namespace Protocol;

QString unknown(const char* field, quint8 value)
{
    return QStringLiteral("%1 %2 is not a value the window writes")
        .arg(QLatin1String(field), byteText(value));
}

} // namespace

ProfileResult profileFromRecord(const QByteArray& record)
{
    ProfileResult result;
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    if (!decoded) {
        result.error = QStringLiteral("a record has %1 bytes, not %2")
                           .arg(record.size())
                           .arg(Protocol::ConfigRecordSize);
        return result;
    }
    const DecodedRecord& r = *decoded;
    Profile& p = result.profile;
    ConfigChoices& c = p.choices;
    auto fail = [&result](const QString& reason) {
        result.error = reason;
        return result;
    };

    if (!r.dataMode.known())
        return fail(unknown("data mode", r.dataMode.raw));
    c.dataModeIndex = *r.dataMode.value == DataSource::Block ? 1 : 0;

    if (!r.outputFormat)
        return fail(unknown("output format", r.outputFormatCode));
    c.outModeIndex = r.outputFormat->outModeIndex;
    (c.outModeIndex == 0 ? c.wiegandIndex : c.abaIndex) = r.outputFormat->groupIndex;

    if (c.dataModeIndex == 0) {
        // The key bytes are not looked at: a log masks them.
        const bool asWritten = r.sectorNumber == 0 && r.blockNumber == 0 &&
                               r.keyType.raw == RecordValue::KeyA &&
                               r.dataRange == RecordValue::Mode0DataRange;
        if (!asWritten)
            return fail(QStringLiteral("a serial-number record with sector, block, key type or range bytes "
                                       "the window never writes"));
    } else {
        const CardLayout* card = smallestCardWithSector(r.sectorNumber);
        const int lastSector = cardLayouts().back().lastSector();
        if (!card)
            return fail(
                QStringLiteral("sector %1 is on no card (0..%2)").arg(r.sectorNumber).arg(lastSector));
        const int block = r.blockNumber;
        const int firstBlock = absoluteBlockNumber(r.sectorNumber, 0);
        const int blocks = blocksInSector(r.sectorNumber);
        if (block < firstBlock || block >= firstBlock + blocks)
            return fail(QStringLiteral("block %1 is not in sector %2 (blocks %3..%4)")
                            .arg(block)
                            .arg(r.sectorNumber)
                            .arg(firstBlock)
                            .arg(firstBlock + blocks - 1));
        p.cardTypeIndex = static_cast<int>(card - cardLayouts().data());
        c.sectorIndex = r.sectorNumber;
        c.sectorText = QString::number(r.sectorNumber);
        c.blockIndex = block - firstBlock;
        if (!r.keyType.known())
            return fail(unknown("key type", r.keyType.raw));
        c.keyTypeIndex = *r.keyType.value == KeyType::B ? 1 : 0;
        c.rangeStartIndex = r.firstByte();
        c.rangeEndIndex = r.lastByte();
    }

    if (!r.byteOrder.known())
        return fail(unknown("byte order", r.byteOrder.raw));
    c.highByteFirst = *r.byteOrder.value == ByteOrder::HighFirst;

    if (r.pulseWidth == 0 || r.pulseInterval == 0)
        return fail(QStringLiteral("a pulse of 0 units; the window offers 1..%1").arg(MaxPulseUnits));
    p.pulseIndex = r.pulseWidth == DefaultPulseWidth && r.pulseInterval == DefaultPulseInterval ? 0 : 1;
    c.pulseWidthIndex = r.pulseWidth - 1;
    c.pulseIntervalIndex = r.pulseInterval - 1;

    if (!r.lockFlag.known())
        return fail(unknown("lock flag", r.lockFlag.raw));
    c.locked = *r.lockFlag.value;

    if (!r.passwordEnabled.known())
        return fail(unknown("password switch", r.passwordEnabled.raw));
    c.passwordSetIndex = *r.passwordEnabled.value ? 0 : 1;
    return result;
}

} // namespace Vorquell
