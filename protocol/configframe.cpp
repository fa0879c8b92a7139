// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configframe.h"

#include "protocol/configrecord.h"
#include "protocol/hexcodec.h"

namespace Vorquell {

// Wraps a record into the frame that is sent and masks the secrets in its text. BuildConfigFrame
// appends header and record before it takes the checksum, since the sum covers what the body holds
// at that moment.
quint8 frameBytesChecksum(const QByteArray& frame)
{
    quint8 sum = 0;
    // Stopping before the checksum's place lets the same sum serve a frame being built and a
    // finished one.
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
    // The length byte is a constant, so the record must have exactly ConfigRecordSize bytes.
    body.append(record);
    body.append(static_cast<char>(frameBytesChecksum(body)));
    body.append(static_cast<char>(Protocol::FrameEnd));
    // The bytes are made from the hex text, which ties what is sent to what is logged.
    const QString hex = bytesToUnspacedHex(body);
    return {hex, HexToBytes(hex)};
}

QString maskedFrameText(const QString& frameHex)
{
    using namespace Protocol;
    QString masked = frameHex;
    // Two stars replace two digits, so later positions stay valid.
    for (int offset = 0; offset < ConfigRecordSize; ++offset) {
        if (isSecretRecordByte(offset))
            masked.replace(2 * (FrameRecordOffset + offset), 2, QStringLiteral("**"));
    }
    masked.replace(2 * FrameChecksumOffset, 2, QStringLiteral("**"));
    return masked;
}

} // namespace Vorquell
