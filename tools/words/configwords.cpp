#include "tools/words/configwords.h"

#include "protocol/hexcodec.h"

#include <QCoreApplication>

namespace Vorquell {

QString rejectionText(ConfigRejection rejection)
{
    switch (rejection) {
    case ConfigRejection::CardKey:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "密钥错误");
    case ConfigRejection::ByteRange:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "数据块起始结束地址选择错误");
    case ConfigRejection::Password:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "密码错误");
    }
    Q_UNREACHABLE();
}

QString recordFaultText(const RecordDecodeFault& f)
{
    const auto unknown = [&f](const char* field) {
        return QStringLiteral("%1 %2 is not a value the window writes")
            .arg(QLatin1String(field), byteText(static_cast<quint8>(f.value)));
    };
    switch (f.fault) {
    case RecordFault::WrongSize:
        return QStringLiteral("a record has %1 bytes, not %2").arg(f.value).arg(Protocol::ConfigRecordSize);
    case RecordFault::UnknownDataMode:
        return unknown("data mode");
    case RecordFault::UnknownOutputFormat:
        return unknown("output format");
    case RecordFault::UnknownKeyType:
        return unknown("key type");
    case RecordFault::UnknownByteOrder:
        return unknown("byte order");
    case RecordFault::UnknownLockFlag:
        return unknown("lock flag");
    case RecordFault::UnknownPasswordSwitch:
        return unknown("password switch");
    case RecordFault::SerialNumberExtras:
        return QStringLiteral("a serial-number record with sector, block, key type or range bytes the window "
                              "never writes");
    case RecordFault::SectorOnNoCard:
        return QStringLiteral("sector %1 is on no card (0..%2)")
            .arg(f.sector)
            .arg(cardLayouts().back().lastSector());
    case RecordFault::BlockOutsideSector: {
        const int first = absoluteBlockNumber(f.sector, 0);
        return QStringLiteral("block %1 is not in sector %2 (blocks %3..%4)")
            .arg(f.value)
            .arg(f.sector)
            .arg(first)
            .arg(first + blocksInSector(f.sector) - 1);
    }
    case RecordFault::ZeroPulse:
        return QStringLiteral("a pulse of 0 units; the window offers 1..%1").arg(Protocol::MaxPulseUnits);
    }
    Q_UNREACHABLE();
}

} // namespace Vorquell
