#include "fuzz/fuzzcheck.h"
#include "protocol/configdecoder.h"
#include "protocol/configframe.h"
#include "protocol/configrecord.h"
#include "protocol/framereader.h"

#include <QStringList>
#include <cstdint>

namespace Vorquell {

// Input: twelve little-endian 16-bit control values, two flags, then the sector, key and
// password texts separated by newlines. Missing bytes read as zero.
namespace {

class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    int control()
    {
        const int low = byte();
        return static_cast<int16_t>(low | byte() << 8);
    }
    bool flag() { return byte() & 1; }
    QStringList texts() const
    {
        const auto rest = m_pos < m_size ? m_size - m_pos : 0;
        return QString::fromUtf8(reinterpret_cast<const char*>(m_data + m_pos), static_cast<qsizetype>(rest))
            .split(QLatin1Char('\n'));
    }

private:
    int byte() { return m_pos < m_size ? m_data[m_pos++] : (m_pos++, 0); }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

} // namespace Vorquell

using namespace Vorquell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    ConfigChoices c;
    c.dataModeIndex = in.control();
    c.outModeIndex = in.control();
    c.wiegandIndex = in.control();
    c.abaIndex = in.control();
    c.sectorIndex = in.control();
    c.blockIndex = in.control();
    c.keyTypeIndex = in.control();
    c.rangeStartIndex = in.control();
    c.rangeEndIndex = in.control();
    c.pulseWidthIndex = in.control();
    c.pulseIntervalIndex = in.control();
    c.passwordSetIndex = in.control();
    c.highByteFirst = in.flag();
    c.locked = in.flag();
    const QStringList texts = in.texts();
    c.sectorText = texts.value(0);
    c.cardKey = texts.value(1);
    c.configPassword = texts.value(2);

    const ConfigRecordResult result = BuildConfigRecord(c);
    if (!result.accepted()) {
        FUZZ_CHECK(result.record.isEmpty());
        return 0;
    }
    FUZZ_CHECK(result.record.size() == Protocol::ConfigRecordSize);
    const ConfigFrame frame = BuildConfigFrame(result.record);
    FUZZ_CHECK(frame.hex.size() == 52);
    FUZZ_CHECK(frame.bytes.size() == Protocol::ConfigFrameSize);
    FUZZ_CHECK(frame.bytes == QByteArray::fromHex(frame.hex.toLatin1()));
    FUZZ_CHECK(frame.bytes.mid(3, Protocol::ConfigRecordSize) == result.record);
    quint8 sum = 0;
    for (int i = 0; i < 24; ++i)
        sum ^= static_cast<quint8>(frame.bytes.at(i));
    FUZZ_CHECK(sum == static_cast<quint8>(frame.bytes.at(24)));
    FUZZ_CHECK(configFrameFaults(frame.bytes).isEmpty());

    // What the program sends, the writer reads back as one good frame with the same record.
    FrameReader reader;
    const QList<FrameVerdict> verdicts = reader.feed(frame.bytes);
    FUZZ_CHECK(verdicts.size() == 1 && verdicts.first().good());
    FUZZ_CHECK(verdicts.first().record() == result.record);
    FUZZ_CHECK(!describeConfig(result.record).isEmpty());
    return 0;
}
