#include "protocol/writeattempts.h"

#include "protocol/configdecoder.h"
#include "protocol/decodedrecord.h"
#include "protocol/exchangelogline.h"
#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"

#include <optional>

namespace Vorquell {

namespace {

using namespace Protocol;

// A single byte as the log writes it: "06".
QString logByte(quint8 value)
{
    return BytesToHex(QByteArray(1, static_cast<char>(value)));
}

bool isSingleByte(const QString& data, quint8 value)
{
    return data.trimmed() == logByte(value);
}

// The text for a two-valued field (first: for false or the enum's first value), else the
// field's name and the byte.
template <typename T>
QString choice(const CodedField<T>& field, const char* first, const char* second, const char* name)
{
    if (!field.known())
        return QLatin1String(name) + QLatin1Char(' ') + byteText(field.raw);
    return QLatin1String(*field.value == T{} ? first : second);
}

// What one write has shown so far.
class Attempt
{
public:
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
        if (m_stage == Stage::FrameSent && !line.sent && isSingleByte(line.data, StartByte)) {
            m_stage = Stage::StartByte;
            return true;
        }
        if (m_stage == Stage::StartByte && line.sent && isSingleByte(line.data, AckByte)) {
            m_stage = Stage::AckSent;
            return true;
        }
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

struct Probe
{
    QString time;
    std::optional<QString> answer;
};

std::optional<QByteArray> frameRecord(const QString& data)
{
    const ConfigTextResult parsed = parseConfigText(data);
    if (!parsed.ok() || !parsed.image.isFrame)
        return std::nullopt;
    const QByteArray& bytes = parsed.image.bytes;
    if (static_cast<quint8>(bytes.at(0)) != Protocol::FrameStart ||
        static_cast<quint8>(bytes.at(FrameCommandOffset)) != Protocol::FrameCommandWrite)
        return std::nullopt;
    return parsed.image.record();
}

} // namespace

QList<WriteAttempt> findWriteAttempts(const QStringList& lines)
{
    QList<WriteAttempt> attempts;
    std::optional<Probe> probe;
    std::optional<Attempt> write;

    const auto endProbe = [&] {
        if (probe && probe->answer != logByte(AckByte))
            attempts.append({probe->time, CardOutcome::ProbeFailed, {}, {}});
        probe.reset();
    };
    const auto endWrite = [&] {
        if (write)
            attempts.append(write->result());
        write.reset();
    };

    for (const QString& text : lines) {
        const std::optional<ExchangeLogLine> line = parseExchangeLogLine(text);
        if (!line)
            continue;
        if (write && write->take(*line)) {
            if (write->complete())
                endWrite();
            continue;
        }
        if (line->sent && isSingleByte(line->data, ProbeByte)) {
            endWrite();
            endProbe();
            probe = Probe{line->time, std::nullopt};
            continue;
        }
        if (!line->sent) {
            if (probe && !probe->answer)
                probe->answer = line->data.trimmed();
            continue;
        }
        if (const std::optional<QByteArray> record = frameRecord(line->data)) {
            endWrite();
            const bool probed = probe && probe->answer == logByte(AckByte);
            write.emplace(probed ? probe->time : line->time, *record);
            probe.reset();
        }
    }
    endWrite();
    endProbe();
    return attempts;
}

QString summarizeConfig(const QByteArray& record)
{
    const std::optional<DecodedRecord> decoded = decodeRecord(record);
    if (!decoded)
        return QStringLiteral("no frame sent (a write whose probe failed, or a port search)");
    const DecodedRecord& r = *decoded;
    QStringList parts;
    parts << (r.outputFormat ? r.outputFormat->plainLabelText()
                             : QStringLiteral("format ") + byteText(r.outputFormatCode));
    if (!r.dataMode.known()) {
        parts << QStringLiteral("data mode ") + byteText(r.dataMode.raw);
    } else if (*r.dataMode.value == DataSource::SerialNumber) {
        parts << QStringLiteral("serial number");
    } else {
        parts << QStringLiteral("sector %1 block %2 key %3 bytes %4-%5")
                     .arg(r.sectorNumber)
                     .arg(r.blockNumber)
                     .arg(choice(r.keyType, "A", "B", "type"))
                     .arg(r.firstByte())
                     .arg(r.lastByte());
    }
    parts << choice(r.byteOrder, "low byte first", "high byte first", "byte order");
    parts << QStringLiteral("pulse width %1 interval %2 (x %3 us)")
                 .arg(r.pulseWidth)
                 .arg(r.pulseInterval)
                 .arg(PulseUnitMicroseconds);
    parts << choice(r.lockFlag, "not locked", "locked", "lock");
    parts << choice(r.passwordEnabled, "password not in force", "password in force", "password");
    return parts.join(QStringLiteral(", "));
}

QString describeWriteAttempt(const WriteAttempt& attempt)
{
    QString outcome = cardOutcomeName(attempt.outcome);
    if (!attempt.result.isEmpty())
        outcome += QStringLiteral(" (") + attempt.result + QLatin1Char(')');
    return attempt.time + QStringLiteral("  ") + outcome.leftJustified(19) + QLatin1Char(' ') +
           summarizeConfig(attempt.record);
}

} // namespace Vorquell
