// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configrecord.h"

#include "protocol/hexcodec.h"

namespace Vorquell {

// Decides by offset which record bytes are secret and stars them out in hex text. Offsets outside
// the record, negative ones included, count as not secret, so a caller may pass a frame position
// less the header.
bool isSecretRecordByte(int offset)
{
    using namespace Protocol;
    const auto within = [offset](int first, int count) {
        return offset >= first && offset < first + count;
    };
    return within(RecordOffset::CardKey, CardKeyBytes) ||
           within(RecordOffset::ConfigPassword, ConfigPasswordBytes);
}

QString maskedRecordText(const QByteArray& record)
{
    QString text = bytesToUnspacedHex(record);
    // Byte 4 has digits 8 and 9; replacing two by two keeps the following digits in place.
    for (int offset = 0; offset < record.size(); ++offset) {
        if (isSecretRecordByte(offset))
            text.replace(2 * offset, 2, QStringLiteral("**"));
    }
    return text;
}

} // namespace Vorquell
