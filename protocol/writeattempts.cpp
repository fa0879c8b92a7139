// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/writeattempts.h"

#include "protocol/configdecoder.h"
#include "protocol/decodedrecord.h"
#include "protocol/exchangelogline.h"
#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"

#include <optional>
#include <utility>

namespace Vorquell {

namespace {

using namespace Protocol;

// A single byte as the log writes it: "06".
QString logByte(quint8 value)
{
    return BytesToHex(QByteArray(1, static_cast<char>(value)));
}

// Only the surrounding spaces are trimmed, so "06 " matches 06 while a line of several bytes, such
// as "06 02", does not.
bool isSingleByte(const QString& data, quint8 value)
{
    return data.trimmed() == logByte(value);
}

// What one write has shown so far.
class Attempt
{
public:
    // Stages only move forward. The reply has no stage of its own: its arrival fills m_reply while
    // the stage stays AckSent.
    enum class Stage
    {
        FrameSent,
        StartByte,
        AckSent,
    };

    Attempt(const QString& time, const QByteArray& record) : m_time(time), m_record(record) {}

    // Takes the line if it is the write's next step.
    bool take(const ExchangeLogLine& line)
    {
        // Direction counts as well as the byte. A line that is not the next step changes nothing
        // and returns false, so the finder can still judge it as a probe or a new frame.
        if (m_stage == Stage::FrameSent && !line.sent && isSingleByte(line.data, StartByte)) {
            m_stage = Stage::StartByte;
            return true;
        }
        if (m_stage == Stage::StartByte && line.sent && isSingleByte(line.data, AckByte)) {
            m_stage = Stage::AckSent;
            return true;
        }
        // Whatever is received first after the acknowledgement is taken as the reply; result()
        // judges later whether it is long enough.
        if (m_stage == Stage::AckSent && !line.sent && !m_reply) {
            m_reply = HexToBytes(line.data);
            return true;
        }
        return false;
    }

    bool complete() const { return m_reply.has_value(); }

    WriteAttempt result() const
    {
        WriteAttempt attempt{m_time, CardOutcome::NoStartByte, {}, m_record};
        if (m_stage == Stage::FrameSent)
            return attempt;
        // Also covers a write that stopped at StartByte, since m_reply is then empty. The length
        // is checked before at() reads the result byte, because at() must not go past the end.
        if (!m_reply || m_reply->size() < ResultReplyLength) {
            attempt.outcome = CardOutcome::NoResult;
            return attempt;
        }
        const auto code = static_cast<quint8>(m_reply->at(ResultReplyResultOffset));
        attempt.result = logByte(code);
        attempt.outcome = cardOutcomeOfResult(code);
        return attempt;
    }

private:
    QString m_time;
    QByteArray m_record;
    Stage m_stage = Stage::FrameSent;
    std::optional<QByteArray> m_reply;
};

// The answer stays unset until something is received, which keeps silence apart from a wrong
// answer.
struct Probe
{
    QString time;
    std::optional<QString> answer;
};

std::optional<QByteArray> frameRecord(const QString& data)
{
    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(data);
    if (!parsed || !parsed->isFrame)
        return std::nullopt;
    const QByteArray& bytes = parsed->bytes;
    if (static_cast<quint8>(bytes.at(0)) != Protocol::FrameStart ||
        static_cast<quint8>(bytes.at(FrameCommandOffset)) != Protocol::FrameCommandWrite)
        return std::nullopt;
    return parsed->record();
}

} // namespace

// At most one of probe and write is open: a new probe ends the write before it, and a new write
// clears the probe.
struct WriteAttemptFinder::State
{
    QList<WriteAttempt> found;
    std::optional<Probe> probe;
    std::optional<Attempt> write;

    void endProbe()
    {
        // An unset optional differs from any value, so a probe without an answer is listed just
        // like one answered wrongly.
        if (probe && probe->answer != logByte(AckByte))
            found.append({probe->time, CardOutcome::ProbeFailed, {}, {}});
        probe.reset();
    }

    void endWrite()
    {
        if (write)
            found.append(write->result());
        write.reset();
    }
};

WriteAttemptFinder::WriteAttemptFinder() : m_state(std::make_unique<State>())
{
}

// Defaulted here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
WriteAttemptFinder::~WriteAttemptFinder() = default;

// For example, 02 sent, 06 received, a write frame sent, the start byte received, 06 sent and a
// reply received give one attempt, dated by the probe.
void WriteAttemptFinder::take(const QString& text)
{
    State& s = *m_state;
    const std::optional<ExchangeLogLine> line = parseExchangeLogLine(text);
    if (!line)
        return;
    // An open write sees the line first, otherwise its reply would be dropped below with the other
    // received lines.
    if (s.write && s.write->take(*line)) {
        if (s.write->complete())
            s.endWrite();
        return;
    }
    if (line->sent && isSingleByte(line->data, ProbeByte)) {
        s.endWrite();
        s.endProbe();
        s.probe = Probe{line->time, std::nullopt};
        return;
    }
    if (!line->sent) {
        // Only the first line received after a probe is its answer; later ones are ignored.
        if (s.probe && !s.probe->answer)
            s.probe->answer = line->data.trimmed();
        return;
    }
    if (const std::optional<QByteArray> record = frameRecord(line->data)) {
        s.endWrite();
        // Read before the reset below, which clears the probe without endProbe(), so it gets no
        // entry beside the write's.
        const bool probed = s.probe && s.probe->answer == logByte(AckByte);
        s.write.emplace(probed ? s.probe->time : line->time, *record);
        s.probe.reset();
    }
}

void WriteAttemptFinder::finish()
{
    m_state->endWrite();
    m_state->endProbe();
}

QList<WriteAttempt> WriteAttemptFinder::takeFound()
{
    // Leaves an empty list behind, so the next call returns only attempts that ended after this
    // one.
    return std::exchange(m_state->found, {});
}

QList<WriteAttempt> findWriteAttempts(const QStringList& lines)
{
    WriteAttemptFinder finder;
    for (const QString& line : lines)
        finder.take(line);
    finder.finish();
    return finder.takeFound();
}

} // namespace Vorquell
