// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "protocol/configrecord.h"
#include "protocol/readerconfig.h"
#include "tools/words/readerwords.h"

#include <cstdint>

namespace Vorquell {

// Input: the record's data mode, output format, byte order and byte range, then the card data.
// Missing bytes read as zero.
namespace {

// The first byte ends up most significant: 01 02 03 gives 0x010203. No bytes give 0, and eight
// bytes fill the result, so a ninth would push the first one out.
quint64 value(const QByteArray& bigEndian)
{
    quint64 v = 0;
    for (const char b : bigEndian)
        v = v << 8 | static_cast<quint8>(b);
    return v;
}

// Each pass clears the lowest set bit, so the loop runs once per one: 1100 becomes 1000, then 0,
// which counts 2.
int ones(quint64 v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}

// Empty text passes, so callers check the length as well. A character outside Latin-1 becomes 0,
// which is not among the digits, and fails.
bool allOf(const QString& text, const char* digits)
{
    for (const QChar c : text) {
        if (!QByteArray(digits).contains(c.toLatin1()))
            return false;
    }
    return true;
}

// A failed check aborts, so later lines may rely on earlier ones: the optionals are read only
// after their presence has been checked against the format.
void checkOutput(const ReaderOutput& out)
{
    const OutputFormat& f = *out.format;
    FUZZ_CHECK(out.number == cardNumber(out.taken, out.order));
    FUZZ_CHECK(out.number.size() == out.taken.size());
    FUZZ_CHECK(out.data.size() == f.keptBytes);
    // Compares only the tail both have. With 7 bytes taken and 4 kept that is the last 4; with 2
    // taken and 4 kept it is the last 2.
    FUZZ_CHECK(out.number.right(qMin(out.number.size(), qsizetype(f.keptBytes))) ==
               out.data.right(qMin(out.number.size(), qsizetype(f.keptBytes))));
    FUZZ_CHECK(out.droppedBytes() == qMax(0, int(out.taken.size()) - f.keptBytes));
    const quint64 data = value(out.data);

    FUZZ_CHECK(out.facility.has_value() == f.facilityCard && out.card.has_value() == f.facilityCard);
    // The card number fills the low 16 bits and the facility sits above it: 0x12 and 0x3456 make
    // 0x123456.
    if (f.facilityCard)
        FUZZ_CHECK((quint64(*out.facility) << 16 | quint64(*out.card)) == data);

    if (f.family == OutputFamily::Wiegand) {
        FUZZ_CHECK(out.wiegand && out.digits.isEmpty());
        const WiegandFrame& w = *out.wiegand;
        const int half = w.dataBits / 2;
        FUZZ_CHECK(w.dataBits == 8 * f.keptBytes && w.data == data);
        const QString bits = w.bits();
        FUZZ_CHECK(bits.size() == w.frameBits() && allOf(bits, "01"));
        FUZZ_CHECK(bits.toULongLong(nullptr, 2) == w.frame());
        FUZZ_CHECK(w.hex().mid(2).toULongLong(nullptr, 16) == w.frame());
        // Dropping the trailing parity bit and masking off the leading one must leave the data.
        // The mask needs dataBits below 64, as a wider shift is undefined.
        FUZZ_CHECK((w.frame() >> 1 & ((quint64(1) << w.dataBits) - 1)) == data);
        // The leading bit with the high half is even, the low half with the trailing bit odd.
        FUZZ_CHECK(ones(w.frame() >> (half + 1)) % 2 == 0);
        // The mask keeps half + 1 bits. With 24 data bits, half is 12 and the low 13 bits of the
        // 26-bit frame are counted.
        FUZZ_CHECK(ones(w.frame() & ((quint64(1) << (half + 1)) - 1)) % 2 == 1);
    } else {
        FUZZ_CHECK(!out.wiegand);
        // The fixed length proves that leading zeros are kept, which the numeric comparisons below
        // cannot see.
        FUZZ_CHECK(out.digits.size() == f.facilityDigits + f.digits && allOf(out.digits, "0123456789"));
        if (f.facilityCard) {
            FUZZ_CHECK(out.digits.left(f.facilityDigits).toInt() == *out.facility);
            FUZZ_CHECK(out.digits.mid(f.facilityDigits).toInt() == *out.card);
        } else {
            FUZZ_CHECK(out.digits.toULongLong() == data);
        }
    }
    FUZZ_CHECK(!readerOutputSummary(out).isEmpty());
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto at = [&input](int i) {
        return i < input.size() ? static_cast<quint8>(input.at(i)) : quint8(0);
    };
    QByteArray record(Protocol::ConfigRecordSize, '\0');
    record[RecordOffset::DataMode] = char(at(0));
    record[RecordOffset::OutputFormat] = char(at(1));
    record[RecordOffset::ByteOrder] = char(at(2));
    record[RecordOffset::DataRange] = char(at(3));
    const QByteArray cardData = input.mid(4);

    const Result<ReaderConfig, ReaderConfigFault> config = readerConfigFromRecord(record);
    const bool mode1 = at(0) == RecordValue::Mode1;
    // The low nibble is the first byte and the high nibble the last, both included: 0x52 means
    // bytes 2 to 5, four in all.
    const int first = at(3) & 0x0F;
    const int last = at(3) >> 4;
    // Restates the acceptance rule independently of the parser. The range counts only in mode 1:
    // 0x25 runs from 5 back to 2 and is refused there, but mode 0 ignores it.
    const bool known = (at(0) == RecordValue::Mode0 || mode1) && outputFormatByCode(at(1)) && at(2) <= 1 &&
                       (!mode1 || (first <= last && last - first < MaxBlockRangeBytes));
    FUZZ_CHECK(config.ok() == known);
    if (!config.ok())
        return 0;

    // Both sources are tried, so the one that the record does not select must be refused even when
    // the card data has the right length.
    for (const DataSource given : {DataSource::SerialNumber, DataSource::Block}) {
        const Result<QByteArray, ReaderConfigFault> taken = takeBytes(*config, given, cardData);
        const int expected = given == DataSource::SerialNumber ? SerialNumberBytes : BlockBytes;
        FUZZ_CHECK(taken.ok() == (given == config->source && cardData.size() == expected));
        if (!taken) {
            FUZZ_CHECK(!readerConfigFaultText(taken.fault()).isEmpty());
            continue;
        }
        FUZZ_CHECK(taken->size() == (mode1 ? last - first + 1 : SerialNumberBytes));
        checkOutput(readerOutput(*config->format, *taken, config->order));
    }
    // Any one to eight bytes under every format and order, whatever a card holds.
    const QByteArray any = cardData.left(8);
    if (!any.isEmpty()) {
        // This goes round takeBytes, so lengths the record would not select also reach the padding
        // and cutting in readerOutput.
        for (const ByteOrder order : {ByteOrder::LowFirst, ByteOrder::HighFirst})
            checkOutput(readerOutput(*config->format, any, order));
    }
    return 0;
}
