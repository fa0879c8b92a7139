// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "protocol/hexcodec.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Vorquell {

namespace {

// Checks that whatever bytes HexToBytes() finds in a text survive being written as hex and read
// again, for three readings of the same input and for the raw bytes.
void checkRoundTrip(const QString& text)
{
    const QByteArray bytes = HexToBytes(text);
    const QString hex = BytesToHex(bytes);
    FUZZ_CHECK(HexToBytes(hex) == bytes);
    // Two digits per byte with single spaces between: 4 bytes give 11 characters.
    FUZZ_CHECK(hex.size() == (bytes.isEmpty() ? 0 : 3 * bytes.size() - 1));
    FUZZ_CHECK(IsHexString(QString(hex).remove(QLatin1Char(' '))));
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The same input read as each kind of text the window or a log might hold.
    checkRoundTrip(QString::fromLatin1(raw));
    checkRoundTrip(QString::fromUtf8(raw));
    // An odd last byte is dropped; the copy is needed because data may not be aligned for
    // char16_t.
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    checkRoundTrip(QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())));

    FUZZ_CHECK(HexToBytes(BytesToHex(raw)) == raw);
    return 0;
}
