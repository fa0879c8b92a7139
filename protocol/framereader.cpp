#include "protocol/framereader.h"

#include "protocol/configframe.h"
#include "protocol/configrecord.h"
#include "protocol/hexcodec.h"

namespace Vorquell {

namespace {

using namespace Protocol;

QString mismatch(const char* what, quint8 seen, quint8 expected)
{
    return QStringLiteral("%1 %2, expected %3").arg(QLatin1String(what), byteText(seen), byteText(expected));
}

QString commandFault(quint8 seen)
{
    return mismatch("command byte", seen, Protocol::FrameCommandWrite);
}

QString lengthFault(quint8 seen)
{
    return mismatch("length byte", seen, Protocol::FrameRecordLength) + QStringLiteral(" (21 record bytes)");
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

QStringList configFrameFaults(const QByteArray& frame, ChecksumCheck check)
{
    if (frame.size() != Protocol::ConfigFrameSize)
        return {QStringLiteral("%1 bytes, expected %2").arg(frame.size()).arg(Protocol::ConfigFrameSize)};
    QStringList faults;
    if (at(frame, 0) != Protocol::FrameStart)
        faults << mismatch("start byte", at(frame, 0), Protocol::FrameStart);
    if (at(frame, FrameCommandOffset) != Protocol::FrameCommandWrite)
        faults << commandFault(at(frame, FrameCommandOffset));
    if (at(frame, FrameLengthOffset) != Protocol::FrameRecordLength)
        faults << lengthFault(at(frame, FrameLengthOffset));
    if (check == ChecksumCheck::Verify && at(frame, FrameChecksumOffset) != frameBytesChecksum(frame))
        faults << mismatch("checksum", at(frame, FrameChecksumOffset), frameBytesChecksum(frame));
    if (at(frame, FrameEndOffset) != Protocol::FrameEnd)
        faults << mismatch("end byte", at(frame, FrameEndOffset), Protocol::FrameEnd);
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
        if (m_frame.size() == FrameCommandOffset && value != Protocol::FrameCommandWrite) {
            finish(commandFault(value), verdicts);
            take(byte, verdicts);
            return;
        }
        if (m_frame.size() == FrameLengthOffset && value != Protocol::FrameRecordLength) {
            finish(lengthFault(value), verdicts);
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
        const QString fault = configFrameFaults(m_frame).join(QStringLiteral("; "));
        if (value != Protocol::FrameEnd) {
            m_frame.chop(1);
            finish(fault, verdicts);
            take(byte, verdicts);
            return;
        }
        finish(fault, verdicts);
        return;
    }
}

void FrameReader::finish(QString fault, QList<FrameVerdict>& verdicts)
{
    verdicts.append({m_frame, std::move(fault)});
    dropPartial();
}

} // namespace Vorquell
