// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The bytes and layouts of the line protocol with the card writer, each defined once.
namespace Vorquell::Protocol {

// The probe and its answer; the probe also opens every write.
constexpr quint8 ProbeByte = 0x02;
constexpr quint8 AckByte = 0x06;
// The writer's "frame taken, writing now", acknowledged with AckByte.
constexpr quint8 StartByte = 0x02;

// The configuration record and the write frame around it:
// start, command, length, 21 record bytes, XOR checksum over all before it, end.
constexpr int ConfigRecordSize = 21;
constexpr quint8 FrameStart = 0xAA;
constexpr quint8 FrameCommandWrite = 0x20;
constexpr quint8 FrameRecordLength = ConfigRecordSize;
constexpr quint8 FrameEnd = 0x03;
constexpr int FrameCommandOffset = 1;
constexpr int FrameLengthOffset = 2;
constexpr int FrameRecordOffset = 3;
constexpr int FrameChecksumOffset = FrameRecordOffset + ConfigRecordSize;
constexpr int FrameEndOffset = FrameChecksumOffset + 1;
constexpr int ConfigFrameSize = FrameEndOffset + 1;

// Where each field sits in the 21 record bytes.
namespace RecordOffset {
constexpr int DataMode = 0;
constexpr int OutputFormat = 1;
constexpr int SectorNumber = 2;
constexpr int BlockNumber = 3;
constexpr int KeyType = 4;
constexpr int CardKey = 5;
constexpr int DataRange = 11;
constexpr int ByteOrder = 12;
constexpr int PulseInterval = 13;
constexpr int PulseWidth = 14;
constexpr int LockFlag = 15;
constexpr int ConfigPassword = 16;
constexpr int PasswordEnabled = 20;
} // namespace RecordOffset

constexpr int CardKeyBytes = 6;
constexpr int ConfigPasswordBytes = 4;
constexpr int CardKeyDigits = 2 * CardKeyBytes;
constexpr int ConfigPasswordDigits = 2 * ConfigPasswordBytes;

// The values the record's fields take.
namespace RecordValue {
constexpr quint8 Mode0 = 0x01; // the card's serial number
constexpr quint8 Mode1 = 0xFE; // data of a block, read with the card key
constexpr quint8 KeyA = 0x00;
constexpr quint8 KeyB = 0x01;
constexpr quint8 LowByteFirst = 0x00;
constexpr quint8 HighByteFirst = 0x01;
constexpr quint8 Locked = 0x5A;
constexpr quint8 Unlocked = 0xAA;
constexpr quint8 PasswordInForce = 0x01;
constexpr quint8 PasswordNotInForce = 0x00;
// Mode0 reads no block: key type A, an all-FF key, and bytes 0 to 4.
constexpr quint8 Mode0KeyByte = 0xFF;
constexpr quint8 Mode0DataRange = 0x40;
} // namespace RecordValue

// The data range byte: last byte of the block in the high nibble, first in the low.
constexpr quint8 RangeNibbleMask = 0x0F;
constexpr int RangeLastShift = 4;
// A reader outputs at most five bytes of a block.
constexpr int MaxRangeBytes = 5;

// Pulse width and interval count units of 50 us, 1 to 255; the window's default pulse.
constexpr int PulseUnitMicroseconds = 50;
constexpr int MaxPulseUnits = 255;
constexpr int DefaultPulseWidth = 8;
constexpr int DefaultPulseInterval = 40;

// The writer's result reply: start byte, result, the command answered, XOR of those three, end.
constexpr int ResultReplyLength = 5;
constexpr int ResultReplyResultOffset = 1;
constexpr int ResultReplyCommandOffset = 2;
constexpr int ResultReplyChecksumOffset = 3;
constexpr int ResultReplyEndOffset = 4;
constexpr quint8 ResultWritten = 0x00;
constexpr quint8 ResultFailed = 0xFF;

} // namespace Vorquell::Protocol
