// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/framereader.h"
#include "protocol/hexcodec.h"
#include "system/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Vorquell {

// A frame or record read back from hex text. The log hides the card key, the password and the
// frame's checksum behind '*' digits; those digits read as zero in the bytes and stay '*' in
// the digits.
struct ConfigImage
{
    bool isFrame = false;
    QByteArray bytes; // 26 for a frame, 21 for a record
    QString digits;   // two upper-case digits or '*' per byte, no blanks

    QByteArray record() const;
    bool masked() const { return digits.contains(QLatin1Char('*')); }
    bool checksumMasked() const;
};

// Why a text is neither a frame nor a record.
struct ConfigTextFault
{
    enum Kind
    {
        NotHex,      // hex: its fault
        ByteCount,   // value: the bytes read
        MaskedDigits // value: the byte, counted from 0, whose digits are masked
    };
    Kind kind = NotHex;
    HexFault hex;
    int value = 0;

    bool operator==(const ConfigTextFault& other) const
    {
        return kind == other.kind && hex == other.hex && value == other.value;
    }
};

// Reads hex text as the log shows it: spaced or not, with masked key and password digits, or
// a whole log line ("time;Sendhex ; DATA;").
Result<ConfigImage, ConfigTextFault> parseConfigText(const QString& text);

// What is wrong with the frame's start, command, length, checksum or end; empty for a record,
// for a good frame, and for a checksum that masked digits keep from being checked.
QList<FrameFault> configImageFaults(const ConfigImage& image);

} // namespace Vorquell
