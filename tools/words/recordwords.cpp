// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/recordwords.h"

#include "protocol/cardlayout.h"
#include "protocol/configframe.h"
#include "protocol/decodedrecord.h"
#include "protocol/framereader.h"
#include "protocol/hexcodec.h"
#include "tools/words/configwords.h"
#include "tools/words/protocolwords.h"

namespace Vorquell {

namespace {

using namespace Protocol;
// Describes a 21-byte configuration record in words, as a list of lines or as one line.
// describeConfig and describeConfigImage both end in describeRecord; the image version puts the
// frame and checksum lines first and passes the record's hex digits, without which the card key
// and password are left out. summarizeConfig decodes the record itself, and describeWriteAttempt
// puts time and outcome before that summary. A coded field whose byte has no known meaning is
// shown by its raw byte, so a description does not stop at it.
constexpr QChar Masked = QLatin1Char('*');

QString unknown(quint8 value)
{
    return QStringLiteral("unknown value ") + byteText(value);
}

QString dataModeText(const CodedField<DataSource>& mode)
{
    if (!mode.known())
        return unknown(mode.raw);
    return *mode.value == DataSource::SerialNumber
               ? QStringLiteral("Mode0, the card's serial number (输出卡的序列号)")
               : QStringLiteral("Mode1, data read from a sector with the card key (输出扇区数据)");
}

QString outputFormatText(const DecodedRecord& r)
{
    if (r.outputFormat)
        return QStringLiteral("%1, code %2").arg(formatLabel(*r.outputFormat), byteText(r.outputFormatCode));
    return QStringLiteral("unknown code ") + byteText(r.outputFormatCode);
}

QString blockText(quint8 block, quint8 sector)
{
    const BlockPlace place = blockPlace(block);
    QString text = QStringLiteral("%1 = sector %2, block %3").arg(block).arg(place.sector).arg(place.block);
    // The record holds block and sector separately, so they can disagree: if blockPlace puts block
    // 6 in sector 1 and the record says sector 2, the text ends in "(not in sector 2)".
    if (place.sector != sector)
        text += QStringLiteral(" (not in sector %1)").arg(sector);
    return text;
}

QString keyTypeText(const CodedField<KeyType>& keyType)
{
    if (!keyType.known())
        return unknown(keyType.raw);
    return *keyType.value == KeyType::A ? QStringLiteral("key A (密钥A)") : QStringLiteral("key B (密钥B)");
}

QString rangeText(const DecodedRecord& r)
{
    const int first = r.firstByte();
    const int last = r.lastByte();
    QString text = QStringLiteral("bytes %1 to %2 of the block").arg(first).arg(last);
    // Tested first because the count below needs last not to be smaller: 4 to 7 gives 7 - 4 + 1 =
    // 4 bytes, but 7 to 4 would give -2.
    if (last < first)
        text += QStringLiteral(" (last before first)");
    else if (last - first + 1 > MaxRangeBytes)
        text +=
            QStringLiteral(" (%1 bytes, more than the reader's %2)").arg(last - first + 1).arg(MaxRangeBytes);
    else
        text += QStringLiteral(" (%1 bytes)").arg(last - first + 1);
    return text + QStringLiteral(", code ") + byteText(r.dataRange);
}

QString byteOrderText(const CodedField<ByteOrder>& order)
{
    if (!order.known())
        return unknown(order.raw);
    return byteOrderLabel(*order.value);
}

QString pulseText(quint8 count)
{
    // The product is worked out as an int or wider, so it does not wrap at 256 as the one-byte
    // count would: 200 units of 10 us would read 2000 us.
    QString text = QStringLiteral("%1 x %2 us = %3 us")
                       .arg(count)
                       .arg(PulseUnitMicroseconds)
                       .arg(count * PulseUnitMicroseconds);
    if (count == 0)
        text += QStringLiteral(" (outside 1 to %1)").arg(MaxPulseUnits);
    return text;
}

QString lockText(const CodedField<bool>& lock)
{
    if (!lock.known())
        return unknown(lock.raw);
    return *lock.value
               ? QStringLiteral("locked, the reader's configuration cannot be changed later (开启锁定功能)")
               : QStringLiteral("not locked, the configuration can be changed later");
}

QString passwordText(const CodedField<bool>& enabled)
{
    if (!enabled.known())
        return unknown(enabled.raw);
    return *enabled.value ? QStringLiteral("in force (启用)") : QStringLiteral("not in force (禁用)");
}

QString secretText(const QString& digits)
{
    return digits.contains(Masked) ? digits + QStringLiteral(" (masked in the log)") : digits;
}

// recordDigits null: the card key and the password stay out of the text.
QStringList describeRecord(const QByteArray& record, const QString* recordDigits)
{
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    if (!decoded)
        return {
            QStringLiteral("record: %1 bytes, not %2").arg(record.size()).arg(Protocol::ConfigRecordSize)};
    const DecodedRecord& r = *decoded;
    // An unknown mode compares unequal, so its record gets no "not used" remarks: only a mode
    // known to be Mode0 makes the sector, block, key and range idle.
    const bool mode0 = r.dataMode.value == DataSource::SerialNumber;
    const QString unread = mode0 ? QStringLiteral(" (not used in Mode0)") : QString();

    QStringList lines;
    lines << QStringLiteral("data mode: ") + dataModeText(r.dataMode);
    lines << QStringLiteral("output format: ") + outputFormatText(r);
    lines << QStringLiteral("sector: %1").arg(r.sectorNumber) + unread;
    lines << QStringLiteral("block: ") + blockText(r.blockNumber, r.sectorNumber) + unread;
    lines << QStringLiteral("key type: ") + keyTypeText(r.keyType) + unread;
    // A null pointer is how describeConfig keeps the card key out; the password digits below need
    // the same test.
    if (recordDigits) {
        // Taken from the digits, not from the decoded record, so that masks stay visible. Two hex
        // digits make a byte, so the byte offset is doubled: offset 5 would start at digit 10.
        // CardKeyDigits already counts digits.
        lines << QStringLiteral("card key: ") +
                     secretText(recordDigits->mid(2 * RecordOffset::CardKey, CardKeyDigits)) + unread;
    }
    lines << QStringLiteral("byte range: ") + rangeText(r) + unread;
    lines << QStringLiteral("byte order: ") + byteOrderText(r.byteOrder);
    lines << QStringLiteral("pulse width: ") + pulseText(r.pulseWidth);
    lines << QStringLiteral("pulse interval: ") + pulseText(r.pulseInterval);
    lines << QStringLiteral("lock: ") + lockText(r.lockFlag);
    lines << QStringLiteral("password: ") + passwordText(r.passwordEnabled);
    if (recordDigits) {
        lines << QStringLiteral("password digits: ") +
                     secretText(recordDigits->mid(2 * RecordOffset::ConfigPassword, ConfigPasswordDigits));
    }
    return lines;
}

// The text for a two-valued field (first: for false or the enum's first value), else the
// field's name and the byte.
template <typename T>
QString choice(const CodedField<T>& field, const char* first, const char* second, const char* name)
{
    if (!field.known())
        return QLatin1String(name) + QLatin1Char(' ') + byteText(field.raw);
    // T{} is false or the enum value 0, so first must be the text for 0: renumbering KeyType or
    // ByteOrder would swap the words in summarizeConfig.
    return QLatin1String(*field.value == T{} ? first : second);
}

} // namespace

QStringList describeConfig(const QByteArray& record)
{
    return describeRecord(record, nullptr);
}

QStringList describeConfigImage(const ConfigImage& image)
{
    QStringList lines;
    if (image.isFrame) {
        // The checksum is left out of this check because it gets its own line below, where masked
        // digits can be told from a wrong sum.
        const QList<FrameFault> faults = configFrameFaults(image.bytes, ChecksumCheck::Skip);
        if (faults.isEmpty())
            lines << QStringLiteral("frame: start, command, length and end as expected");
        for (const FrameFault& fault : faults)
            lines << QStringLiteral("frame fault: ") + frameFaultText(fault);

        // at() needs the offset inside the bytes, so isFrame must stand only for an image long
        // enough to hold the checksum.
        const auto sent = static_cast<quint8>(image.bytes.at(FrameChecksumOffset));
        const quint8 expected = frameBytesChecksum(image.bytes);
        // The order matters: a masked checksum or masked record digits leave nothing sound to
        // compare, so both are ruled out before the two sums are set side by side.
        if (image.checksumMasked()) {
            lines << QStringLiteral("checksum: %1, masked in the log, as it would give away the key and "
                                    "password")
                         .arg(image.digits.mid(2 * FrameChecksumOffset, 2));
        } else if (image.masked()) {
            lines << QStringLiteral("checksum: %1, cannot check: masked digits hide the key or password")
                         .arg(byteText(sent));
        } else if (sent == expected) {
            lines << QStringLiteral("checksum: %1, correct").arg(byteText(sent));
        } else {
            lines
                << QStringLiteral("checksum: %1, wrong, expected %2").arg(byteText(sent), byteText(expected));
        }
    } else {
        lines << QStringLiteral("record: 21 bytes, no frame around it");
    }
    // Cuts out the record's digits, 42 for 21 bytes; in a frame the digits before the record are
    // skipped, two per byte.
    const QString recordDigits =
        image.digits.mid(image.isFrame ? 2 * FrameRecordOffset : 0, 2 * Protocol::ConfigRecordSize);
    return lines + describeRecord(image.record(), &recordDigits);
}

QString summarizeConfig(const QByteArray& record)
{
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    // A record that does not decode is taken as a sign that no frame went out, so it gets these
    // words whatever its size.
    if (!decoded)
        return QStringLiteral("no frame sent (a write whose probe failed, or a port search)");
    const DecodedRecord& r = *decoded;
    QStringList parts;
    parts << (r.outputFormat ? plainFormatLabel(*r.outputFormat)
                             : QStringLiteral("format ") + byteText(r.outputFormatCode));
    if (!r.dataMode.known()) {
        parts << QStringLiteral("data mode ") + byteText(r.dataMode.raw);
    } else if (*r.dataMode.value == DataSource::SerialNumber) {
        parts << QStringLiteral("serial number");
    } else {
        // An unknown key type still reads well: choice then gives "type" and the byte after the
        // word key. The block is the record's own number, not split by blockPlace.
        parts << QStringLiteral("sector %1 block %2 key %3 bytes %4-%5")
                     .arg(r.sectorNumber)
                     .arg(r.blockNumber)
                     .arg(choice(r.keyType, "A", "B", "type"))
                     .arg(r.firstByte())
                     .arg(r.lastByte());
    }
    parts << choice(r.byteOrder, "low byte first", "high byte first", "byte order");
    parts << QStringLiteral("pulse width %1 interval %2 (x %3 us)")
                 .arg(r.pulseWidth)
                 .arg(r.pulseInterval)
                 .arg(PulseUnitMicroseconds);
    parts << choice(r.lockFlag, "not locked", "locked", "lock");
    parts << choice(r.passwordEnabled, "password not in force", "password in force", "password");
    return parts.join(QStringLiteral(", "));
}

QString describeWriteAttempt(const WriteAttempt& attempt)
{
    QString outcome = cardOutcomeName(attempt.outcome);
    if (!attempt.result.isEmpty())
        outcome += QStringLiteral(" (") + attempt.result + QLatin1Char(')');
    // Pads to 19 columns so that the summaries line up: an outcome of 10 characters gets 9 spaces.
    // A longer one is not cut, and the extra space keeps it apart.
    return attempt.time + QStringLiteral("  ") + outcome.leftJustified(19) + QLatin1Char(' ') +
           summarizeConfig(attempt.record);
}

} // namespace Vorquell
