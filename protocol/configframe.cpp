#include "configframe.h"

#include "configrecord.h"
#include "hexcodec.h"

quint8 FrameBytesChecksum(const QByteArray& frame)
{
    quint8 sum = 0;
    for (int i = 0; i < Vorquell::Protocol::FrameChecksumOffset && i < frame.size(); ++i)
        sum ^= static_cast<quint8>(frame.at(i));
    return sum;
}

ConfigFrame BuildConfigFrame(const QByteArray& record)
{
    QByteArray body;
    body.append(static_cast<char>(FrameStart));
    body.append(static_cast<char>(FrameCommandWrite));
    body.append(static_cast<char>(FrameRecordLength));
    body.append(record);
    body.append(static_cast<char>(FrameBytesChecksum(body)));
    body.append(static_cast<char>(FrameEnd));
    const QString hex = QString::fromLatin1(body.toHex().toUpper());
    return {hex, HexToBytes(hex)};
}

QString MaskedFrameText(const QString& frameHex)
{
    constexpr int recordStart = 2 * Vorquell::Protocol::FrameRecordOffset;
    QString masked = frameHex;
    using namespace Vorquell::Protocol;
    masked.replace(recordStart + 2 * RecordOffset::CardKey, CardKeyDigits,
                   QString(CardKeyDigits, QLatin1Char('*')));
    masked.replace(recordStart + 2 * RecordOffset::ConfigPassword, ConfigPasswordDigits,
                   QString(ConfigPasswordDigits, QLatin1Char('*')));
    return masked;
}
