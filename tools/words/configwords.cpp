// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/configwords.h"

#include "protocol/hexcodec.h"

#include <QCoreApplication>

namespace Vorquell {

namespace {

// Turns card-configuration values, refused configurations and record decoding faults into text for
// the operator. One switch holds the pair of texts for an output format, and both format labels
// read it, so a format is reworded in a single place. Nothing here keeps state between calls. The
// switches have no default branch, which lets a compiler warn when a new enumerator lacks its
// words.
struct FormatWords
{
    const char* plain;
    const char* window; // the window's item
};

// The pointers refer to string literals, so they outlive the call and must not be freed.
FormatWords formatWords(OutputFormatId id)
{
    switch (id) {
    case OutputFormatId::Wiegand26:
        return {"Wiegand 26", "韦根26"};
    case OutputFormatId::Wiegand34:
        return {"Wiegand 34", "韦根34"};
    case OutputFormatId::Wiegand42:
        return {"Wiegand 42", "韦根42"};
    case OutputFormatId::Aba6H8D:
        return {"ABA 6H->8D", "6H转8D"};
    case OutputFormatId::Aba6H10D:
        return {"ABA 6H->10D", "6H转10D"};
    case OutputFormatId::Aba8H10D:
        return {"ABA 8H->10D", "8H转10D"};
    case OutputFormatId::Aba4H2H8D:
        return {"ABA 4H+2H->8D", "4H+2H转8D"};
    case OutputFormatId::Aba4H2H10D:
        return {"ABA 4H+2H->10D", "4H+2H转10D"};
    }
    // An id outside the enumerators is undefined behaviour, not an empty label, so a raw byte has
    // to be checked before it becomes an OutputFormatId.
    Q_UNREACHABLE();
}

} // namespace

QString formatLabel(const OutputFormat& format)
{
    const FormatWords words = formatWords(format.id);
    // The window's word is UTF-8 and would come out garbled if read as Latin-1 like the plain one.
    return QStringLiteral("%1 (%2)").arg(QLatin1String(words.plain), QString::fromUtf8(words.window));
}

QString plainFormatLabel(const OutputFormat& format)
{
    return QLatin1String(formatWords(format.id).plain);
}

QString byteOrderLabel(ByteOrder order)
{
    switch (order) {
    case ByteOrder::LowFirst:
        return QStringLiteral("low byte first (低字节在前)");
    case ByteOrder::HighFirst:
        return QStringLiteral("high byte first (高字节在前)");
    }
    Q_UNREACHABLE();
}

QString rejectionText(ConfigRejection rejection)
{
    switch (rejection) {
    case ConfigRejection::CardKey:
        // The Chinese literal is also the lookup key: with no translation loaded it is returned as
        // it stands, and rewording it detaches existing translations.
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
    // Shared by the faults where value is one byte of the record.
    const auto unknown = [&f](const char* field) {
        return QStringLiteral("%1 %2 is not a value the window writes")
            .arg(QLatin1String(field), byteText(static_cast<quint8>(f.value)));
    };
    switch (f.fault) {
    case RecordFault::WrongSize:
        // Here value is a byte count, so it stays decimal and unnarrowed; the cast above would
        // turn 256 into 0.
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
        // The upper bound is taken from the last card layout, so that list must not be empty and
        // must end with the layout that has the highest sector.
        return QStringLiteral("sector %1 is on no card (0..%2)")
            .arg(f.sector)
            .arg(cardLayouts().back().lastSector());
    case RecordFault::BlockOutsideSector: {
        // Sector 0 with four blocks starts at 0 and ends at 0 + 4 - 1 = 3, giving "blocks 0..3".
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
