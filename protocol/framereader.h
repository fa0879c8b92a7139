// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace Vorquell {

// One thing wrong with a configuration write frame: a byte that is not what it must be (seen
// against expected), or a frame of the wrong size (seen bytes against expected).
struct FrameFault
{
    enum Kind
    {
        Size,
        StartByte,
        CommandByte,
        LengthByte,
        Checksum,
        EndByte
    };
    Kind kind = Size;
    int seen = 0;
    int expected = 0;

    bool operator==(const FrameFault& other) const
    {
        return kind == other.kind && seen == other.seen && expected == other.expected;
    }
};

// One configuration write frame as the writer judged it.
struct FrameVerdict
{
    QByteArray bytes;         // as read, up to and including the byte that decided it
    QList<FrameFault> faults; // why the frame is bad, in frame order; empty for a good frame

    bool good() const { return faults.isEmpty(); }
    QByteArray record() const; // the 21 record bytes of a good frame, empty otherwise
};

// Why a complete 26-byte frame is not a good configuration write, in frame order; empty when
// it is. Without the checksum check for frames whose key or password digits are not known.
enum class ChecksumCheck
{
    Verify,
    Skip
};
QList<FrameFault> configFrameFaults(const QByteArray& frame, ChecksumCheck check = ChecksumCheck::Verify);

// Reads configuration write frames out of a byte stream as it arrives, in pieces of any size.
// Bytes outside a frame are skipped until a frame start. A frame is judged as soon as its
// fault is certain: a wrong command or length byte ends it at once, so the byte that broke it
// is read again as a possible frame start; a wrong end byte likewise, which lets a frame that
// lost its end byte give way to the one that follows.
class FrameReader
{
public:
    enum class State
    {
        Hunting, // waiting for a frame start
        Header,  // start seen, command or length byte to come
        Body     // record, checksum and end byte to come
    };

    QList<FrameVerdict> feed(const QByteArray& bytes);

    State state() const { return m_state; }
    // Bytes of the frame begun and not judged yet.
    qsizetype pendingBytes() const { return m_frame.size(); }
    // Bytes skipped outside any frame since the reader was made.
    qsizetype skippedBytes() const { return m_skipped; }
    // Forgets the frame begun, as a writer does when the line goes quiet in mid-frame.
    void dropPartial();

private:
    void take(char byte, QList<FrameVerdict>& verdicts);
    void finish(QList<FrameFault> faults, QList<FrameVerdict>& verdicts);

    State m_state = State::Hunting;
    QByteArray m_frame;
    qsizetype m_skipped = 0;
};

} // namespace Vorquell
