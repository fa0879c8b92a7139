// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/protocolconstants.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

struct ConfigFrame
{
    QString hex;      // 52 upper-case digits, no blanks: what the log shows
    QByteArray bytes; // 26 bytes: what goes on the wire
};

// Start, command, length, the record, XOR checksum over everything before it, end.
ConfigFrame BuildConfigFrame(const QByteArray& record);

// XOR of a frame's bytes before its checksum, the header as it stands (so a wrong header byte
// does not also count as a wrong sum); of as many as there are in a shorter piece.
quint8 frameBytesChecksum(const QByteArray& frame);

// The frame's hex text with the card key, the configuration password and the checksum replaced
// by '*', digit for digit, so a log shows the frame's shape but not the secrets. The checksum
// goes too: XORed with the bytes shown, it gives the XOR of the secret bytes.
QString maskedFrameText(const QString& frameHex);

} // namespace Vorquell
