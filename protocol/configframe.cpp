#include "protocol/configframe.h"

#include "protocol/configrecord.h"
#include "protocol/hexcodec.h"

namespace Vorquell {

quint8 frameBytesChecksum(const QByteArray& frame)
{
    quint8 sum = 0;
    for (int i = 0; i < Protocol::FrameChecksumOffset && i < frame.size(); ++i)
        sum ^= static_cast<quint8>(frame.at(i));
    return sum;
}

ConfigFrame BuildConfigFrame(const QByteArray& record)
{
    QByteArray body;
    body.append(static_cast<char>(Protocol::FrameStart));
    body.append(static_cast<char>(Protocol::FrameCommandWrite));
    body.append(static_cast<char>(Protocol::FrameRecordLength));
    body.append(record);
    body.append(static_cast<char>(frameBytesChecksum(body)));
    body.append(static_cast<char>(Protocol::FrameEnd));
    const QString hex = QString::fromLatin1(body.toHex().toUpper());
    return {hex, HexToBytes(hex)};
}

QString maskedFrameText(const QString& frameHex)
{
    constexpr int recordStart = 2 * Protocol::FrameRecordOffset;
    QString masked = frameHex;
    using namespace Protocol;
    masked.replace(recordStart + 2 * RecordOffset::CardKey, CardKeyDigits,
                   QString(CardKeyDigits, QLatin1Char('*')));
    masked.replace(recordStart + 2 * RecordOffset::ConfigPassword, ConfigPasswordDigits,
                   QString(ConfigPasswordDigits, QLatin1Char('*')));
    masked.replace(2 * FrameChecksumOffset, 2, QString(2, QLatin1Char('*')));
    return masked;
}

} // namespace Vorquell
