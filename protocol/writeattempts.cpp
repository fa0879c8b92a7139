#include "writeattempts.h"

#include "configdecoder.h"
#include "configrecord.h"
#include "exchangelogline.h"
#include "hexcodec.h"
#include "protocolconstants.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace Vorquell {

namespace {

using namespace Protocol;

QString byteText(quint8 value)
{
    return BytesToHex(QByteArray(1, static_cast<char>(value)));
}

bool isSingleByte(const QString& data, quint8 value)
{
    return data.trimmed() == byteText(value);
}

// The text for a known value, else the field's name and the value.
QString choice(quint8 value, std::initializer_list<std::pair<quint8, const char*>> known, const char* field)
{
    for (const auto& [v, text] : known) {
        if (v == value)
            return QLatin1String(text);
    }
    return QLatin1String(field) + QStringLiteral(" 0x") + byteText(value);
}

QString formatName(quint8 code)
{
    static const char* const wiegand[] = {"Wiegand 26", "Wiegand 34", "Wiegand 42"};
    static const char* const aba[] = {"ABA 6H->8D", "ABA 6H->10D", "ABA 8H->10D", "ABA 4H+2H->8D",
                                      "ABA 4H+2H->10D"};
    for (int i = 0; i < 3; ++i) {
        if (code == OutputFormatCode(0, i, 0))
            return QLatin1String(wiegand[i]);
    }
    for (int i = 0; i < 5; ++i) {
        if (code == OutputFormatCode(1, 0, i))
            return QLatin1String(aba[i]);
    }
    return QStringLiteral("format 0x") + byteText(code);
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
        attempt.result = byteText(code);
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
    const ConfigTextResult parsed = ParseConfigText(data);
    if (!parsed.ok() || !parsed.image.isFrame)
        return std::nullopt;
    const QByteArray& bytes = parsed.image.bytes;
    if (static_cast<quint8>(bytes.at(0)) != FrameStart ||
        static_cast<quint8>(bytes.at(FrameCommandOffset)) != FrameCommandWrite)
        return std::nullopt;
    return parsed.image.record();
}

} // namespace

QList<WriteAttempt> FindWriteAttempts(const QStringList& lines)
{
    QList<WriteAttempt> attempts;
    std::optional<Probe> probe;
    std::optional<Attempt> write;

    const auto endProbe = [&] {
        if (probe && probe->answer != byteText(AckByte))
            attempts.append({probe->time, CardOutcome::ProbeFailed, {}, {}});
        probe.reset();
    };
    const auto endWrite = [&] {
        if (write)
            attempts.append(write->result());
        write.reset();
    };

    for (const QString& text : lines) {
        const std::optional<ExchangeLogLine> line = ParseExchangeLogLine(text);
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
            const bool probed = probe && probe->answer == byteText(AckByte);
            write.emplace(probed ? probe->time : line->time, *record);
            probe.reset();
        }
    }
    endWrite();
    endProbe();
    return attempts;
}

QString SummarizeConfig(const QByteArray& record)
{
    if (record.size() != ConfigRecordSize)
        return QStringLiteral("no frame sent (a write whose probe failed, or a port search)");
    const auto at = [&record](int offset) {
        return static_cast<quint8>(record.at(offset));
    };
    QStringList parts;
    parts << formatName(at(RecordOffset::OutputFormat));
    switch (at(RecordOffset::DataMode)) {
    case RecordValue::Mode0:
        parts << QStringLiteral("serial number");
        break;
    case RecordValue::Mode1: {
        const quint8 range = at(RecordOffset::DataRange);
        parts << QStringLiteral("sector %1 block %2 key %3 bytes %4-%5")
                     .arg(at(RecordOffset::SectorNumber))
                     .arg(at(RecordOffset::BlockNumber))
                     .arg(choice(at(RecordOffset::KeyType), {{0x00, "A"}, {0x01, "B"}}, "type"))
                     .arg(range & 0x0F)
                     .arg(range >> 4);
        break;
    }
    default:
        parts << QStringLiteral("data mode 0x") + byteText(at(RecordOffset::DataMode));
    }
    parts << choice(at(RecordOffset::ByteOrder), {{0x00, "low byte first"}, {0x01, "high byte first"}},
                    "byte order");
    parts << QStringLiteral("pulse width %1 interval %2 (x 50 us)")
                 .arg(at(RecordOffset::PulseWidth))
                 .arg(at(RecordOffset::PulseInterval));
    parts << choice(at(RecordOffset::LockFlag),
                    {{RecordValue::Locked, "locked"}, {RecordValue::Unlocked, "not locked"}}, "lock");
    parts << choice(at(RecordOffset::PasswordEnabled),
                    {{0x01, "password in force"}, {0x00, "password not in force"}}, "password");
    return parts.join(QStringLiteral(", "));
}

QString DescribeWriteAttempt(const WriteAttempt& attempt)
{
    QString outcome = cardOutcomeName(attempt.outcome);
    if (!attempt.result.isEmpty())
        outcome += QStringLiteral(" (") + attempt.result + QLatin1Char(')');
    return attempt.time + QStringLiteral("  ") + outcome.leftJustified(19) + QLatin1Char(' ') +
           SummarizeConfig(attempt.record);
}

} // namespace Vorquell
