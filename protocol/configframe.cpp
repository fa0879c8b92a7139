#include "configframe.h"

#include "configrecord.h"
#include "hexcodec.h"

quint8 FrameChecksum(const QByteArray& record)
{
    quint8 sum = FrameStart ^ FrameCommandWrite ^ FrameRecordLength;
    for (const char b : record)
        sum ^= static_cast<quint8>(b);
    return sum;
}

ConfigFrame BuildConfigFrame(const QByteArray& record)
{
    QByteArray body;
    body.append(static_cast<char>(FrameStart));
    body.append(static_cast<char>(FrameCommandWrite));
    body.append(static_cast<char>(FrameRecordLength));
    body.append(record);
    body.append(static_cast<char>(FrameChecksum(record)));
    body.append(static_cast<char>(FrameEnd));
    const QString hex = QString::fromLatin1(body.toHex().toUpper());
    return {hex, HexToBytes(hex)};
}

QString MaskedFrameText(const QString& frameHex)
{
    constexpr int recordStart = 2 * Vorquell::Protocol::FrameRecordOffset;
    QString masked = frameHex;
    masked.replace(recordStart + 2 * RecordOffset::CardKey, 12, QString(12, QLatin1Char('*')));
    masked.replace(recordStart + 2 * RecordOffset::ConfigPassword, 8, QString(8, QLatin1Char('*')));
    return masked;
}
