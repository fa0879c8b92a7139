// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "protocol/cardconfiguration.h"
#include "protocol/configframe.h"
#include "protocol/framereader.h"
#include "tools/words/recordwords.h"

#include <QStringList>
#include <cstdint>

namespace Vorquell {

// Input: the format's and the card's rows, six little-endian 16-bit values (sector, block,
// first and last byte, pulse width and interval), six flags (block source, key B, high byte
// first, custom pulse, locked, password in force), then the key and password texts separated
// by a newline. Missing bytes read as zero.
namespace {

// Turns fuzz bytes into a card configuration and checks the path from encoder to frame and back.
// Input hands out the fields one after another; the entry point encodes them, stops at a rejection
// that configRejection() confirms, and otherwise checks the frame's size, checksum and reading by
// FrameReader. Only values within the window's ranges go on to the decoder, whose result must
// match what went in. The reads must keep their order, since each one moves the shared position.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    int value()
    {
        // Read in a statement of its own because the operands of | have no fixed order of
        // evaluation. The cast turns FF FF into -1, so negative values are tried too.
        const int low = byte();
        return static_cast<int16_t>(low | byte() << 8);
    }
    bool flag() { return byte() & 1; }
    // The byte wraps around the table, so 7 picks row 2 of 5. The table must not be empty, and
    // must outlive the configuration that keeps the pointer.
    template <typename Rows> const typename Rows::value_type* row(const Rows& rows)
    {
        return &rows[static_cast<size_t>(byte()) % rows.size()];
    }
    QStringList texts() const
    {
        // byte() moves m_pos on even past the end; without the test the unsigned subtraction would
        // wrap to a huge length.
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
    CardConfiguration c;
    // The order of these reads is the input format: 2 row bytes, 12 value bytes and 6 flags, so
    // the texts start at byte 20. Reordering them changes what stored inputs mean.
    c.format = in.row(outputFormats());
    c.card = in.row(cardLayouts());
    c.sector = in.value();
    c.block = in.value();
    c.firstByte = in.value();
    c.lastByte = in.value();
    c.pulseWidth = in.value();
    c.pulseInterval = in.value();
    c.source = in.flag() ? DataSource::Block : DataSource::SerialNumber;
    c.keyType = in.flag() ? KeyType::B : KeyType::A;
    c.byteOrder = in.flag() ? ByteOrder::HighFirst : ByteOrder::LowFirst;
    c.pulse = in.flag() ? PulseChoice::Custom : PulseChoice::Default;
    c.locked = in.flag();
    c.passwordEnabled = in.flag();
    const QStringList texts = in.texts();
    // value() gives an empty string for a missing text, and anything after a second newline is
    // ignored.
    c.cardKey = texts.value(0);
    c.password = texts.value(1);

    const Result<QByteArray, ConfigRejection> result = encodeCardConfiguration(c);
    // The encoder has to refuse exactly what configRejection() objects to, and for the same
    // reason.
    FUZZ_CHECK(result.ok() == !configRejection(c));
    if (!result.ok()) {
        FUZZ_CHECK(result.fault() == *configRejection(c));
        return 0;
    }
    const QByteArray& record = result.value();
    FUZZ_CHECK(record.size() == Protocol::ConfigRecordSize);
    const ConfigFrame frame = BuildConfigFrame(record);
    FUZZ_CHECK(frame.hex.size() == 52);
    FUZZ_CHECK(frame.bytes.size() == Protocol::ConfigFrameSize);
    FUZZ_CHECK(frame.bytes == QByteArray::fromHex(frame.hex.toLatin1()));
    FUZZ_CHECK(frame.bytes.mid(3, Protocol::ConfigRecordSize) == record);
    // Worked out here independently of the frame builder: the XOR of bytes 0 to 23, three leading
    // bytes and the 21 of the record, must stand at byte 24.
    quint8 sum = 0;
    for (int i = 0; i < 24; ++i)
        sum ^= static_cast<quint8>(frame.bytes.at(i));
    FUZZ_CHECK(sum == static_cast<quint8>(frame.bytes.at(24)));
    FUZZ_CHECK(configFrameFaults(frame.bytes).isEmpty());

    // What the program sends, the writer reads back as one good frame with the same record.
    FrameReader reader;
    const QList<FrameVerdict> verdicts = reader.feed(frame.bytes);
    FUZZ_CHECK(verdicts.size() == 1 && verdicts.first().good());
    FUZZ_CHECK(verdicts.first().record() == record);
    FUZZ_CHECK(!describeConfig(record).isEmpty());

    // Values the window offers come back from the record as they were.
    const auto within = [](int value, int low, int high) {
        return value >= low && value <= high;
    };
    const bool block = c.source == DataSource::Block;
    // The sector is tested first, so blocksInSector() is asked only about one in range. With the
    // serial number as source the block fields don't matter.
    const bool offered =
        within(c.pulseWidth, 1, Protocol::MaxPulseUnits) &&
        within(c.pulseInterval, 1, Protocol::MaxPulseUnits) &&
        (!block || (within(c.sector, 0, cardLayouts().back().lastSector()) &&
                    within(c.block, 0, blocksInSector(c.sector) - 1) &&
                    within(c.firstByte, 0, BlockBytes - 1) && within(c.lastByte, 0, BlockBytes - 1)));
    if (!offered)
        return 0;
    const Result<CardConfiguration, RecordDecodeFault> back = decodeCardConfiguration(record);
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back->format == c.format && back->source == c.source && back->byteOrder == c.byteOrder);
    FUZZ_CHECK(back->pulseWidth == c.pulseWidth && back->pulseInterval == c.pulseInterval);
    FUZZ_CHECK(back->locked == c.locked && back->passwordEnabled == c.passwordEnabled);
    // The record holds the digits as bytes, so their letter case is lost and they come back in
    // upper case.
    FUZZ_CHECK(back->password == c.password.toUpper());
    if (block) {
        FUZZ_CHECK(back->sector == c.sector && back->block == c.block && back->keyType == c.keyType);
        FUZZ_CHECK(back->firstByte == c.firstByte && back->lastByte == c.lastByte);
        FUZZ_CHECK(back->cardKey == c.cardKey.toUpper());
    }
    return 0;
}
