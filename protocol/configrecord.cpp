#include "configrecord.h"

#include "hexcodec.h"
#include "outputformat.h"

namespace {

const QString KeyRejected = QStringLiteral("密钥错误");
const QString RangeRejected = QStringLiteral("数据块起始结束地址选择错误");
const QString PasswordRejected = QStringLiteral("密码错误");

constexpr int CardKeyDigits = 12;
constexpr int PasswordDigits = 8;
constexpr int MaxRangeSpan = 4; // the reader outputs at most five bytes of a block

bool isHexOfLength(const QString& text, int length)
{
    return text.size() == length && IsHexString(text);
}

void put(QByteArray& record, int offset, int value)
{
    record[offset] = static_cast<char>(static_cast<quint8>(value));
}

} // namespace

quint8 OutputFormatCode(int outModeIndex, int wiegandIndex, int abaIndex)
{
    // Any output mode but the first is ABA, as the window reads its radio group.
    const int mode = outModeIndex == 0 ? 0 : 1;
    const int item = outModeIndex == 0 ? wiegandIndex : abaIndex;
    for (const Vorquell::OutputFormat& f : Vorquell::outputFormats()) {
        if (f.outModeIndex == mode && f.groupIndex == item)
            return f.code;
    }
    return 0;
}

int AbsoluteBlockNumber(int sectorIndex, int blockIndex)
{
    // Wrapping arithmetic: out-of-range indices give some byte, never undefined behaviour.
    const unsigned s = static_cast<unsigned>(sectorIndex);
    const unsigned b = static_cast<unsigned>(blockIndex);
    return static_cast<int>(sectorIndex <= 31 ? 4u * s + b : 128u + 16u * (s - 32u) + b);
}

ConfigRecordResult BuildConfigRecord(const ConfigChoices& c)
{
    QByteArray record(ConfigRecordSize, '\0');
    const bool mode1 = c.dataModeIndex == 1;

    put(record, RecordOffset::DataMode, mode1 ? RecordValue::Mode1 : RecordValue::Mode0);
    if (mode1) {
        put(record, RecordOffset::SectorNumber, c.sectorText.toInt());
        put(record, RecordOffset::BlockNumber, AbsoluteBlockNumber(c.sectorIndex, c.blockIndex));
    }
    put(record, RecordOffset::OutputFormat, OutputFormatCode(c.outModeIndex, c.wiegandIndex, c.abaIndex));

    if (!mode1) {
        put(record, RecordOffset::KeyType, 0x00);
        for (int i = 0; i < 6; ++i)
            put(record, RecordOffset::CardKey + i, 0xFF);
        put(record, RecordOffset::DataRange, 0x40);
    } else {
        put(record, RecordOffset::KeyType, c.keyTypeIndex == 1 ? 0x01 : 0x00);
        if (!isHexOfLength(c.cardKey, CardKeyDigits))
            return {{}, KeyRejected};
        record.replace(RecordOffset::CardKey, 6, HexToBytes(c.cardKey));
        if (static_cast<qint64>(c.rangeEndIndex) > static_cast<qint64>(c.rangeStartIndex) + MaxRangeSpan)
            return {{}, RangeRejected};
        put(record, RecordOffset::DataRange, (c.rangeEndIndex & 0x0F) << 4 | (c.rangeStartIndex & 0x0F));
    }

    put(record, RecordOffset::ByteOrder,
        c.highByteFirst ? RecordValue::HighByteFirst : RecordValue::LowByteFirst);
    put(record, RecordOffset::PulseInterval,
        static_cast<int>(static_cast<unsigned>(c.pulseIntervalIndex) + 1u));
    put(record, RecordOffset::PulseWidth, static_cast<int>(static_cast<unsigned>(c.pulseWidthIndex) + 1u));
    put(record, RecordOffset::LockFlag, c.locked ? RecordValue::Locked : RecordValue::Unlocked);

    if (!isHexOfLength(c.configPassword, PasswordDigits))
        return {{}, PasswordRejected};
    put(record, RecordOffset::PasswordEnabled, c.passwordSetIndex == 0 ? 0x01 : 0x00);
    record.replace(RecordOffset::ConfigPassword, 4, HexToBytes(c.configPassword));
    return {record, {}};
}
