#include "profilerecord.h"

#include "configrecord.h"

namespace Vorquell {

namespace {

constexpr int LastSectorS50 = 15;
constexpr int LastSectorS70 = 39;
constexpr int LastSmallSector = 31;
constexpr quint8 DefaultPulseWidth = 8;
constexpr quint8 DefaultPulseInterval = 40;

quint8 at(const QByteArray& record, int offset)
{
    return static_cast<quint8>(record.at(offset));
}

QString byteText(quint8 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString unknown(const char* field, quint8 value)
{
    return QStringLiteral("%1 %2 is not a value the window writes")
        .arg(QLatin1String(field), byteText(value));
}

// Index of the byte among the values, in the window's item order; -1 when absent.
int indexOf(std::initializer_list<quint8> values, quint8 value)
{
    int index = 0;
    for (const quint8 v : values) {
        if (v == value)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

ProfileResult ProfileFromRecord(const QByteArray& record)
{
    ProfileResult result;
    if (record.size() != ConfigRecordSize) {
        result.error =
            QStringLiteral("a record has %1 bytes, not %2").arg(ConfigRecordSize).arg(record.size());
        return result;
    }
    Profile& p = result.profile;
    ConfigChoices& c = p.choices;
    auto fail = [&result](const QString& reason) {
        result.error = reason;
        return result;
    };

    const quint8 mode = at(record, RecordOffset::DataMode);
    c.dataModeIndex = indexOf({RecordValue::Mode0, RecordValue::Mode1}, mode);
    if (c.dataModeIndex < 0)
        return fail(unknown("data mode", mode));

    const quint8 format = at(record, RecordOffset::OutputFormat);
    bool formatFound = false;
    for (int out = 0; out <= 1 && !formatFound; ++out) {
        for (int item = 0; item < (out == 0 ? 3 : 5) && !formatFound; ++item) {
            if (OutputFormatCode(out, out == 0 ? item : 0, out == 1 ? item : 0) == format) {
                c.outModeIndex = out;
                if (out == 0)
                    c.wiegandIndex = item;
                else
                    c.abaIndex = item;
                formatFound = true;
            }
        }
    }
    if (!formatFound)
        return fail(unknown("output format", format));

    if (c.dataModeIndex == 0) {
        // The key bytes are not looked at: a log masks them.
        const bool asWritten =
            at(record, RecordOffset::SectorNumber) == 0 && at(record, RecordOffset::BlockNumber) == 0 &&
            at(record, RecordOffset::KeyType) == 0 && at(record, RecordOffset::DataRange) == 0x40;
        if (!asWritten)
            return fail(QStringLiteral("a serial-number record with sector, block, key type or range bytes "
                                       "the window never writes"));
    } else {
        const quint8 sector = at(record, RecordOffset::SectorNumber);
        if (sector > LastSectorS70)
            return fail(QStringLiteral("sector %1 is on no card (0..39)").arg(sector));
        const int block = at(record, RecordOffset::BlockNumber);
        const int firstBlock = AbsoluteBlockNumber(sector, 0);
        const int blocks = sector <= LastSmallSector ? 4 : 16;
        if (block < firstBlock || block >= firstBlock + blocks)
            return fail(QStringLiteral("block %1 is not in sector %2 (blocks %3..%4)")
                            .arg(block)
                            .arg(sector)
                            .arg(firstBlock)
                            .arg(firstBlock + blocks - 1));
        p.cardTypeIndex = sector > LastSectorS50 ? 1 : 0;
        c.sectorIndex = sector;
        c.sectorText = QString::number(sector);
        c.blockIndex = block - firstBlock;
        const quint8 keyType = at(record, RecordOffset::KeyType);
        c.keyTypeIndex = indexOf({0x00, 0x01}, keyType);
        if (c.keyTypeIndex < 0)
            return fail(unknown("key type", keyType));
        const quint8 range = at(record, RecordOffset::DataRange);
        c.rangeStartIndex = range & 0x0F;
        c.rangeEndIndex = range >> 4;
    }

    const quint8 order = at(record, RecordOffset::ByteOrder);
    const int orderIndex = indexOf({0x00, 0x01}, order);
    if (orderIndex < 0)
        return fail(unknown("byte order", order));
    c.highByteFirst = orderIndex == 1;

    const quint8 width = at(record, RecordOffset::PulseWidth);
    const quint8 interval = at(record, RecordOffset::PulseInterval);
    if (width == 0 || interval == 0)
        return fail(QStringLiteral("a pulse of 0 units; the window offers 1..255"));
    p.pulseIndex = width == DefaultPulseWidth && interval == DefaultPulseInterval ? 0 : 1;
    c.pulseWidthIndex = width - 1;
    c.pulseIntervalIndex = interval - 1;

    const quint8 lock = at(record, RecordOffset::LockFlag);
    const int lockIndex = indexOf({RecordValue::Unlocked, RecordValue::Locked}, lock);
    if (lockIndex < 0)
        return fail(unknown("lock flag", lock));
    c.locked = lockIndex == 1;

    const quint8 enabled = at(record, RecordOffset::PasswordEnabled);
    const int enabledIndex = indexOf({0x01, 0x00}, enabled);
    if (enabledIndex < 0)
        return fail(unknown("password switch", enabled));
    c.passwordSetIndex = enabledIndex;
    return result;
}

} // namespace Vorquell
