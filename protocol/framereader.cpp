// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/framereader.h"

#include "protocol/configframe.h"
#include "protocol/configrecord.h"

namespace Vorquell {

namespace {

using namespace Protocol;

// Finds configuration write frames in a byte stream and judges them. Bytes pass one at a time
// through a state machine that hunts for a start byte, tests command and length as they arrive,
// then gathers the body until the frame is full. A frame once begun ends in a verdict with its
// faults, unless it is dropped first. The partial frame and the state live on between calls, so a
// frame may be split over several feeds.
FrameFault commandFault(quint8 seen)
{
    return {FrameFault::CommandByte, seen, Protocol::FrameCommandWrite};
}

FrameFault lengthFault(quint8 seen)
{
    return {FrameFault::LengthByte, seen, Protocol::FrameRecordLength};
}

quint8 at(const QByteArray& bytes, int offset)
{
    return static_cast<quint8>(bytes.at(offset));
}

} // namespace

QByteArray FrameVerdict::record() const
{
    return good() ? bytes.mid(FrameRecordOffset, Protocol::ConfigRecordSize) : QByteArray();
}

QList<FrameFault> configFrameFaults(const QByteArray& frame, ChecksumCheck check)
{
    // The fixed offsets below are valid only in a full frame, so a wrong size is reported alone.
    if (frame.size() != Protocol::ConfigFrameSize)
        return {{FrameFault::Size, static_cast<int>(frame.size()), Protocol::ConfigFrameSize}};
    QList<FrameFault> faults;
    if (at(frame, 0) != Protocol::FrameStart)
        faults << FrameFault{FrameFault::StartByte, at(frame, 0), Protocol::FrameStart};
    if (at(frame, FrameCommandOffset) != Protocol::FrameCommandWrite)
        faults << commandFault(at(frame, FrameCommandOffset));
    if (at(frame, FrameLengthOffset) != Protocol::FrameRecordLength)
        faults << lengthFault(at(frame, FrameLengthOffset));
    if (check == ChecksumCheck::Verify && at(frame, FrameChecksumOffset) != frameBytesChecksum(frame))
        faults << FrameFault{FrameFault::Checksum, at(frame, FrameChecksumOffset), frameBytesChecksum(frame)};
    if (at(frame, FrameEndOffset) != Protocol::FrameEnd)
        faults << FrameFault{FrameFault::EndByte, at(frame, FrameEndOffset), Protocol::FrameEnd};
    return faults;
}

QList<FrameVerdict> FrameReader::feed(const QByteArray& bytes)
{
    QList<FrameVerdict> verdicts;
    for (const char byte : bytes)
        take(byte, verdicts);
    return verdicts;
}

void FrameReader::dropPartial()
{
    m_frame.clear();
    m_state = State::Hunting;
}

void FrameReader::take(char byte, QList<FrameVerdict>& verdicts)
{
    const auto value = static_cast<quint8>(byte);
    switch (m_state) {
    case State::Hunting:
        if (value == Protocol::FrameStart) {
            m_frame.append(byte);
            m_state = State::Header;
        } else {
            ++m_skipped;
        }
        return;
    case State::Header:
        // The size of the frame so far is the offset of the byte now arriving: with only AA held
        // it is 1, the command's place.
        if (m_frame.size() == FrameCommandOffset && value != Protocol::FrameCommandWrite) {
            finish({commandFault(value)}, verdicts);
            // finish has gone back to Hunting, so this call nests only once: in AA AA 20 the
            // second AA opens a new frame.
            take(byte, verdicts);
            return;
        }
        if (m_frame.size() == FrameLengthOffset && value != Protocol::FrameRecordLength) {
            finish({lengthFault(value)}, verdicts);
            take(byte, verdicts);
            return;
        }
        m_frame.append(byte);
        if (m_frame.size() == FrameRecordOffset)
            m_state = State::Body;
        return;
    case State::Body:
        m_frame.append(byte);
        if (m_frame.size() < Protocol::ConfigFrameSize)
            return;
        // Judged while all 26 bytes are there; after the chop below the check would report nothing
        // but a size fault.
        QList<FrameFault> faults = configFrameFaults(m_frame);
        if (value != Protocol::FrameEnd) {
            m_frame.chop(1);
            finish(std::move(faults), verdicts);
            take(byte, verdicts);
            return;
        }
        finish(std::move(faults), verdicts);
        return;
    }
}

void FrameReader::finish(QList<FrameFault> faults, QList<FrameVerdict>& verdicts)
{
    // The verdict takes the bytes before dropPartial clears them; the count of skipped bytes is
    // kept.
    verdicts.append({m_frame, std::move(faults)});
    dropPartial();
}

} // namespace Vorquell
