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

// The writer's result reply: start byte, result, the command answered, XOR of those three, end.
constexpr int ResultReplyLength = 5;
constexpr int ResultReplyResultOffset = 1;
constexpr int ResultReplyCommandOffset = 2;
constexpr int ResultReplyChecksumOffset = 3;
constexpr int ResultReplyEndOffset = 4;
constexpr quint8 ResultWritten = 0x00;
constexpr quint8 ResultFailed = 0xFF;

} // namespace Vorquell::Protocol
