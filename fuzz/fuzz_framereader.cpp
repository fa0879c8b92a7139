// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "protocol/configframe.h"
#include "protocol/framereader.h"

#include <cstdint>

namespace Vorquell {

// Input: one byte that picks the chunking, then the byte stream.
namespace {

// Feeds one byte stream to a FrameReader in pieces and to another in one go, and demands the same
// verdicts in the same order. In between, it checks that good frames rebuild to the same bytes and
// that no byte is lost or counted twice.
bool sameVerdicts(const QList<FrameVerdict>& a, const QList<FrameVerdict>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].bytes != b[i].bytes || a[i].faults != b[i].faults)
            return false;
    }
    return true;
}

} // namespace

} // namespace Vorquell

using namespace Vorquell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t state = data[0];
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    FrameReader chunked;
    QList<FrameVerdict> verdicts;
    for (qsizetype pos = 0; pos < stream.size();) {
        state = state * 1103515245u + 12345u;
        // Chunks are 1 to 32 bytes long, fixed by the first input byte so that a failure can be
        // repeated: a 0 gives 1 byte, then 29.
        const qsizetype chunk = 1 + (state >> 16) % 32;
        verdicts += chunked.feed(stream.mid(pos, chunk));
        // May step past the end; mid() has then already cut the last chunk short.
        pos += chunk;
    }

    qsizetype accounted = chunked.skippedBytes() + chunked.pendingBytes();
    for (const FrameVerdict& v : verdicts) {
        accounted += v.bytes.size();
        FUZZ_CHECK(!v.bytes.isEmpty() && static_cast<quint8>(v.bytes.at(0)) == Protocol::FrameStart);
        FUZZ_CHECK(v.bytes.size() <= Protocol::ConfigFrameSize);
        if (v.good()) {
            FUZZ_CHECK(v.bytes.size() == Protocol::ConfigFrameSize);
            FUZZ_CHECK(configFrameFaults(v.bytes).isEmpty());
            FUZZ_CHECK(BuildConfigFrame(v.record()).bytes == v.bytes);
        } else {
            FUZZ_CHECK(v.record().isEmpty());
        }
    }
    // Every byte is skipped, part of exactly one judged frame, or still pending.
    FUZZ_CHECK(accounted == stream.size());

    // How the stream was cut up changes nothing.
    FrameReader whole;
    FUZZ_CHECK(sameVerdicts(whole.feed(stream), verdicts));
    // An unfinished frame yields no verdict, so the readers' final states are compared as well.
    FUZZ_CHECK(whole.state() == chunked.state() && whole.pendingBytes() == chunked.pendingBytes());
    return 0;
}
