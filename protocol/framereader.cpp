#include "framereader.h"

#include "configframe.h"
#include "configrecord.h"
#include "hexcodec.h"

namespace {

using namespace Vorquell::Protocol;

using Vorquell::byteText;

QString mismatch(const char* what, quint8 seen, quint8 expected)
{
    return QStringLiteral("%1 %2, expected %3").arg(QLatin1String(what), byteText(seen), byteText(expected));
}

QString commandFault(quint8 seen)
{
    return mismatch("command byte", seen, FrameCommandWrite);
}

QString lengthFault(quint8 seen)
{
    return mismatch("length byte", seen, FrameRecordLength) + QStringLiteral(" (21 record bytes)");
}

quint8 at(const QByteArray& bytes, int offset)
{
    return static_cast<quint8>(bytes.at(offset));
}

} // namespace

QByteArray FrameVerdict::record() const
{
    return good() ? bytes.mid(FrameRecordOffset, ConfigRecordSize) : QByteArray();
}

QStringList ConfigFrameFaults(const QByteArray& frame, ChecksumCheck check)
{
    if (frame.size() != ConfigFrameSize)
        return {QStringLiteral("%1 bytes, expected %2").arg(frame.size()).arg(ConfigFrameSize)};
    QStringList faults;
    if (at(frame, 0) != FrameStart)
        faults << mismatch("start byte", at(frame, 0), FrameStart);
    if (at(frame, FrameCommandOffset) != FrameCommandWrite)
        faults << commandFault(at(frame, FrameCommandOffset));
    if (at(frame, FrameLengthOffset) != FrameRecordLength)
        faults << lengthFault(at(frame, FrameLengthOffset));
    if (check == ChecksumCheck::Verify && at(frame, FrameChecksumOffset) != FrameBytesChecksum(frame))
        faults << mismatch("checksum", at(frame, FrameChecksumOffset), FrameBytesChecksum(frame));
    if (at(frame, FrameEndOffset) != FrameEnd)
        faults << mismatch("end byte", at(frame, FrameEndOffset), FrameEnd);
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
        if (value == FrameStart) {
            m_frame.append(byte);
            m_state = State::Header;
        } else {
            ++m_skipped;
        }
        return;
    case State::Header:
        if (m_frame.size() == FrameCommandOffset && value != FrameCommandWrite) {
            finish(commandFault(value), verdicts);
            take(byte, verdicts);
            return;
        }
        if (m_frame.size() == FrameLengthOffset && value != FrameRecordLength) {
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
        if (m_frame.size() < ConfigFrameSize)
            return;
        const QString fault = ConfigFrameFaults(m_frame).join(QStringLiteral("; "));
        if (value != FrameEnd) {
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
