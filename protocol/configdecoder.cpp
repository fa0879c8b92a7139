#include "configdecoder.h"

#include "configframe.h"
#include "configrecord.h"
#include "framereader.h"
#include "outputformat.h"

#include <QRegularExpression>

namespace {

using namespace Vorquell::Protocol;
constexpr int CardKeyBytes = 6;
constexpr int PasswordBytes = 4;
constexpr int PulseUnitMicroseconds = 50;
constexpr QChar Masked = QLatin1Char('*');

QString byteText(quint8 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString unknown(quint8 value)
{
    return QStringLiteral("unknown value ") + byteText(value);
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

bool inSecret(int recordOffset)
{
    return (recordOffset >= RecordOffset::CardKey && recordOffset < RecordOffset::CardKey + CardKeyBytes) ||
           (recordOffset >= RecordOffset::ConfigPassword &&
            recordOffset < RecordOffset::ConfigPassword + PasswordBytes);
}

// The data piece of a log line "time;direction; DATA;", or the text itself.
QString dataPiece(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(';'));
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i].trimmed().endsWith(QLatin1String("hex")))
            return pieces[i + 1];
    }
    return text;
}

QString dataModeText(quint8 v)
{
    switch (v) {
    case RecordValue::Mode0:
        return QStringLiteral("Mode0, the card's serial number (输出卡的序列号)");
    case RecordValue::Mode1:
        return QStringLiteral("Mode1, data read from a sector with the card key (输出扇区数据)");
    }
    return unknown(v);
}

QString outputFormatText(quint8 v)
{
    if (const Vorquell::OutputFormat* f = Vorquell::outputFormatByCode(v))
        return QStringLiteral("%1, code %2").arg(f->labelText(), byteText(v));
    return QStringLiteral("unknown code ") + byteText(v);
}

QString blockText(quint8 block, quint8 sector)
{
    const int inSector = block < 128 ? block / 4 : 32 + (block - 128) / 16;
    const int index = block < 128 ? block % 4 : (block - 128) % 16;
    QString text = QStringLiteral("%1 = sector %2, block %3").arg(block).arg(inSector).arg(index);
    if (inSector != sector)
        text += QStringLiteral(" (not in sector %1)").arg(sector);
    return text;
}

QString keyTypeText(quint8 v)
{
    switch (v) {
    case 0x00:
        return QStringLiteral("key A (密钥A)");
    case 0x01:
        return QStringLiteral("key B (密钥B)");
    }
    return unknown(v);
}

QString rangeText(quint8 v)
{
    const int first = v & 0x0F;
    const int last = v >> 4;
    QString text = QStringLiteral("bytes %1 to %2 of the block").arg(first).arg(last);
    if (last < first)
        text += QStringLiteral(" (last before first)");
    else if (last - first + 1 > 5)
        text += QStringLiteral(" (%1 bytes, more than the reader's 5)").arg(last - first + 1);
    else
        text += QStringLiteral(" (%1 bytes)").arg(last - first + 1);
    return text + QStringLiteral(", code ") + byteText(v);
}

QString byteOrderText(quint8 v)
{
    switch (v) {
    case 0x00:
        return QStringLiteral("low byte first (低字节在前)");
    case 0x01:
        return QStringLiteral("high byte first (高字节在前)");
    }
    return unknown(v);
}

QString pulseText(quint8 count)
{
    QString text = QStringLiteral("%1 x 50 us = %2 us").arg(count).arg(count * PulseUnitMicroseconds);
    if (count == 0)
        text += QStringLiteral(" (outside 1 to 255)");
    return text;
}

QString lockText(quint8 v)
{
    switch (v) {
    case RecordValue::Locked:
        return QStringLiteral("locked, the reader's configuration cannot be changed later (开启锁定功能)");
    case RecordValue::Unlocked:
        return QStringLiteral("not locked, the configuration can be changed later");
    }
    return unknown(v);
}

QString passwordText(quint8 v)
{
    switch (v) {
    case 0x01:
        return QStringLiteral("in force (启用)");
    case 0x00:
        return QStringLiteral("not in force (禁用)");
    }
    return unknown(v);
}

QString secretText(const QString& digits)
{
    return digits.contains(Masked) ? digits + QStringLiteral(" (masked in the log)") : digits;
}

// recordDigits null: the card key and the password stay out of the text.
QStringList describeRecord(const QByteArray& record, const QString* recordDigits)
{
    const auto at = [&record](int offset) {
        return static_cast<quint8>(record.at(offset));
    };
    const bool mode0 = at(RecordOffset::DataMode) == RecordValue::Mode0;
    const QString unread = mode0 ? QStringLiteral(" (not used in Mode0)") : QString();

    QStringList lines;
    lines << QStringLiteral("data mode: ") + dataModeText(at(RecordOffset::DataMode));
    lines << QStringLiteral("output format: ") + outputFormatText(at(RecordOffset::OutputFormat));
    lines << QStringLiteral("sector: %1").arg(at(RecordOffset::SectorNumber)) + unread;
    lines << QStringLiteral("block: ") +
                 blockText(at(RecordOffset::BlockNumber), at(RecordOffset::SectorNumber)) + unread;
    lines << QStringLiteral("key type: ") + keyTypeText(at(RecordOffset::KeyType)) + unread;
    if (recordDigits) {
        lines << QStringLiteral("card key: ") +
                     secretText(recordDigits->mid(2 * RecordOffset::CardKey, 2 * CardKeyBytes)) + unread;
    }
    lines << QStringLiteral("byte range: ") + rangeText(at(RecordOffset::DataRange)) + unread;
    lines << QStringLiteral("byte order: ") + byteOrderText(at(RecordOffset::ByteOrder));
    lines << QStringLiteral("pulse width: ") + pulseText(at(RecordOffset::PulseWidth));
    lines << QStringLiteral("pulse interval: ") + pulseText(at(RecordOffset::PulseInterval));
    lines << QStringLiteral("lock: ") + lockText(at(RecordOffset::LockFlag));
    lines << QStringLiteral("password: ") + passwordText(at(RecordOffset::PasswordEnabled));
    if (recordDigits) {
        lines << QStringLiteral("password digits: ") +
                     secretText(recordDigits->mid(2 * RecordOffset::ConfigPassword, 2 * PasswordBytes));
    }
    return lines;
}

} // namespace

QByteArray ConfigImage::record() const
{
    return isFrame ? bytes.mid(FrameRecordOffset, ConfigRecordSize) : bytes;
}

ConfigTextResult ParseConfigText(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString digits;
    for (const QString& token : dataPiece(text).split(blanks, Qt::SkipEmptyParts)) {
        for (const QChar c : token) {
            if (c != Masked && !isHexDigit(c))
                return {{}, QStringLiteral("'%1' is not a hex digit").arg(c)};
        }
        if (token.size() % 2 != 0)
            return {{}, QStringLiteral("'%1' has an odd number of digits").arg(token)};
        digits += token.toUpper();
    }
    if (digits.isEmpty())
        return {{}, QStringLiteral("no hex digits")};

    const int count = static_cast<int>(digits.size() / 2);
    if (count != ConfigFrameSize && count != ConfigRecordSize) {
        return {{},
                QStringLiteral("%1 bytes: a frame has %2 and a record %3")
                    .arg(count)
                    .arg(ConfigFrameSize)
                    .arg(ConfigRecordSize)};
    }
    ConfigImage image;
    image.isFrame = count == ConfigFrameSize;
    image.digits = digits;
    const int recordStart = image.isFrame ? FrameRecordOffset : 0;
    for (int i = 0; i < count; ++i) {
        QString pair = digits.mid(2 * i, 2);
        if (pair.contains(Masked)) {
            if (!inSecret(i - recordStart)) {
                return {{},
                        QStringLiteral("masked digits in byte %1: the log masks only the card key and "
                                       "the password")
                            .arg(i)};
            }
            pair.replace(Masked, QLatin1Char('0'));
        }
        image.bytes.append(static_cast<char>(pair.toUInt(nullptr, 16)));
    }
    return {image, {}};
}

QStringList DescribeConfig(const QByteArray& record)
{
    return describeRecord(record, nullptr);
}

QStringList DescribeConfigImage(const ConfigImage& image)
{
    QStringList lines;
    if (image.isFrame) {
        const QStringList faults = ConfigFrameFaults(image.bytes, ChecksumCheck::Skip);
        if (faults.isEmpty())
            lines << QStringLiteral("frame: start, command, length and end as expected");
        for (const QString& fault : faults)
            lines << QStringLiteral("frame fault: ") + fault;

        const auto sent = static_cast<quint8>(image.bytes.at(FrameChecksumOffset));
        const quint8 expected = FrameBytesChecksum(image.bytes);
        if (image.masked()) {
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
    const QString recordDigits =
        image.digits.mid(image.isFrame ? 2 * FrameRecordOffset : 0, 2 * ConfigRecordSize);
    return lines + describeRecord(image.record(), &recordDigits);
}

QStringList ConfigImageFaults(const ConfigImage& image)
{
    if (!image.isFrame)
        return {};
    return ConfigFrameFaults(image.bytes, image.masked() ? ChecksumCheck::Skip : ChecksumCheck::Verify);
}
