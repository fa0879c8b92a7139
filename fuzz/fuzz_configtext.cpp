// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "protocol/configdecoder.h"
#include "protocol/hexcodec.h"
#include "tools/words/protocolwords.h"
#include "tools/words/recordwords.h"

#include <cstdint>

using namespace Vorquell;

// Feeds arbitrary text to parseConfigText(): a refusal must come with an explanation, and an
// accepted image must have consistent sizes and a description, and survive being written as hex
// and parsed again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Result<ConfigImage, ConfigTextFault> parsed = parseConfigText(text);
    if (!parsed) {
        FUZZ_CHECK(!configTextFaultText(parsed.fault()).isEmpty());
        return 0;
    }

    const ConfigImage& image = *parsed;
    FUZZ_CHECK(image.bytes.size() == (image.isFrame ? 26 : 21));
    // Two digits stand for each byte: 52 for a frame, 42 for a bare record.
    FUZZ_CHECK(image.digits.size() == 2 * image.bytes.size());
    FUZZ_CHECK(image.record().size() == 21);
    FUZZ_CHECK(!describeConfigImage(image).isEmpty());
    const QList<FrameFault> faults = configImageFaults(image);
    // Only a whole frame can have frame faults; a bare record must report none.
    FUZZ_CHECK(image.isFrame || faults.isEmpty());

    // Without masked digits the text says all there is: written out again, it reads the same.
    if (!image.masked()) {
        const Result<ConfigImage, ConfigTextFault> again = parseConfigText(BytesToHex(image.bytes));
        FUZZ_CHECK(again.ok() && again->bytes == image.bytes && again->isFrame == image.isFrame);
        FUZZ_CHECK(again->digits == image.digits);
    }
    return 0;
}
