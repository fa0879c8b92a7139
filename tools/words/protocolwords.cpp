// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/protocolwords.h"

#include "protocol/protocolconstants.h"

#include <QStringList>

namespace Vorquell {

namespace {

// Words the faults found in hex text, in frames and in logged configurations. configTextFaultText
// passes a hex fault on to hexFaultText, and frameFaultsText joins what frameFaultText says of
// each fault, with mismatch wording the single bytes. In each switch the last case breaks to the
// closing return, so an enum value without a case would get that last text.
QString mismatch(const char* what, const FrameFault& f)
{
    return QStringLiteral("%1 %2, expected %3")
        .arg(QLatin1String(what), byteText(static_cast<quint8>(f.seen)),
             byteText(static_cast<quint8>(f.expected)));
}

} // namespace

QString hexFaultText(const HexFault& fault)
{
    switch (fault.kind) {
    case HexFault::NotADigit:
        return QStringLiteral("'%1' is not a hex digit").arg(fault.piece);
    case HexFault::OddDigits:
        return QStringLiteral("'%1' has an odd number of digits").arg(fault.piece);
    case HexFault::NoDigits:
        break;
    }
    return QStringLiteral("no hex digits");
}

QString frameFaultText(const FrameFault& f)
{
    switch (f.kind) {
    case FrameFault::Size:
        return QStringLiteral("%1 bytes, expected %2").arg(f.seen).arg(f.expected);
    case FrameFault::StartByte:
        return mismatch("start byte", f);
    case FrameFault::CommandByte:
        return mismatch("command byte", f);
    case FrameFault::LengthByte:
        // Here expected serves twice, as the length byte and as the count in brackets: 21 adds
        // "(21 record bytes)".
        return mismatch("length byte", f) + QStringLiteral(" (%1 record bytes)").arg(f.expected);
    case FrameFault::Checksum:
        return mismatch("checksum", f);
    case FrameFault::EndByte:
        break;
    }
    return mismatch("end byte", f);
}

QString frameFaultsText(const QList<FrameFault>& faults)
{
    QStringList texts;
    for (const FrameFault& fault : faults)
        texts << frameFaultText(fault);
    // No separator stands at the ends, and an empty list gives an empty string.
    return texts.join(QStringLiteral("; "));
}

QString configTextFaultText(const ConfigTextFault& fault)
{
    switch (fault.kind) {
    case ConfigTextFault::NotHex:
        return hexFaultText(fault.hex);
    case ConfigTextFault::ByteCount:
        return QStringLiteral("%1 bytes: a frame has %2 and a record %3")
            .arg(fault.value)
            .arg(Protocol::ConfigFrameSize)
            .arg(Protocol::ConfigRecordSize);
    // fault.value is the place of the masked byte here, while ByteCount uses it as a size.
    case ConfigTextFault::MaskedDigits:
        break;
    }
    return QStringLiteral(
               "masked digits in byte %1: the log masks only the card key, the password and the checksum")
        .arg(fault.value);
}

} // namespace Vorquell
