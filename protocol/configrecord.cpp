#include "protocol/configrecord.h"

#include "protocol/cardlayout.h"
#include "protocol/hexcodec.h"
#include "protocol/outputformat.h"

#include <algorithm>

namespace Vorquell {

namespace {

using namespace Protocol;

// Shown by the window in its language and printed by the tools as they stand.
const QString KeyRejected = QStringLiteral(QT_TRANSLATE_NOOP("Vorquell::WriteOutcome", "密钥错误"));
const QString RangeRejected =
    QStringLiteral(QT_TRANSLATE_NOOP("Vorquell::WriteOutcome", "数据块起始结束地址选择错误"));
const QString PasswordRejected = QStringLiteral(QT_TRANSLATE_NOOP("Vorquell::WriteOutcome", "密码错误"));

void put(QByteArray& record, int offset, int value)
{
    record[offset] = static_cast<char>(static_cast<quint8>(value));
}

} // namespace

quint8 outputFormatCode(int outModeIndex, int wiegandIndex, int abaIndex)
{
    // Any output mode but the first is ABA, as the window reads its radio group.
    const int mode = outModeIndex == 0 ? 0 : 1;
    const int item = outModeIndex == 0 ? wiegandIndex : abaIndex;
    for (const OutputFormat& f : outputFormats()) {
        if (f.outModeIndex == mode && f.groupIndex == item)
            return f.code;
    }
    return 0;
}

ConfigRecordResult BuildConfigRecord(const ConfigChoices& c)
{
    QByteArray record(Protocol::ConfigRecordSize, '\0');
    const bool mode1 = c.dataModeIndex == 1;

    put(record, RecordOffset::DataMode, mode1 ? RecordValue::Mode1 : RecordValue::Mode0);
    if (mode1) {
        put(record, RecordOffset::SectorNumber, c.sectorText.toInt());
        put(record, RecordOffset::BlockNumber, absoluteBlockNumber(c.sectorIndex, c.blockIndex));
    }
    put(record, RecordOffset::OutputFormat, outputFormatCode(c.outModeIndex, c.wiegandIndex, c.abaIndex));

    if (!mode1) {
        put(record, RecordOffset::KeyType, RecordValue::KeyA);
        record.replace(RecordOffset::CardKey, CardKeyBytes,
                       QByteArray(CardKeyBytes, char(RecordValue::Mode0KeyByte)));
        put(record, RecordOffset::DataRange, RecordValue::Mode0DataRange);
    } else {
        put(record, RecordOffset::KeyType, c.keyTypeIndex == 1 ? RecordValue::KeyB : RecordValue::KeyA);
        if (!isHexOfLength(c.cardKey, CardKeyDigits))
            return {{}, KeyRejected};
        record.replace(RecordOffset::CardKey, CardKeyBytes, HexToBytes(c.cardKey));
        if (static_cast<qint64>(c.rangeEndIndex) > static_cast<qint64>(c.rangeStartIndex) + MaxRangeBytes - 1)
            return {{}, RangeRejected};
        put(record, RecordOffset::DataRange,
            (c.rangeEndIndex & RangeNibbleMask) << RangeLastShift | (c.rangeStartIndex & RangeNibbleMask));
    }

    put(record, RecordOffset::ByteOrder,
        c.highByteFirst ? RecordValue::HighByteFirst : RecordValue::LowByteFirst);
    put(record, RecordOffset::PulseInterval,
        static_cast<int>(static_cast<unsigned>(c.pulseIntervalIndex) + 1u));
    put(record, RecordOffset::PulseWidth, static_cast<int>(static_cast<unsigned>(c.pulseWidthIndex) + 1u));
    put(record, RecordOffset::LockFlag, c.locked ? RecordValue::Locked : RecordValue::Unlocked);

    if (!isHexOfLength(c.configPassword, ConfigPasswordDigits))
        return {{}, PasswordRejected};
    put(record, RecordOffset::PasswordEnabled,
        c.passwordSetIndex == 0 ? RecordValue::PasswordInForce : RecordValue::PasswordNotInForce);
    record.replace(RecordOffset::ConfigPassword, ConfigPasswordBytes, HexToBytes(c.configPassword));
    return {record, {}};
}

QString maskedRecordText(const QByteArray& record)
{
    QString text = QString::fromLatin1(record.toHex().toUpper());
    const auto mask = [&text](int offset, int digits) {
        if (2 * offset < text.size())
            text.replace(2 * offset, digits,
                         QString(std::min<qsizetype>(digits, text.size() - 2 * offset), QLatin1Char('*')));
    };
    mask(RecordOffset::CardKey, CardKeyDigits);
    mask(RecordOffset::ConfigPassword, ConfigPasswordDigits);
    return text;
}

} // namespace Vorquell
