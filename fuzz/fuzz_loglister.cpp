// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzcheck.h"
#include "protocol/exchangelogline.h"
#include "protocol/writeattempts.h"
#include "tools/words/recordwords.h"

#include <QStringList>
#include <cstdint>

using namespace Vorquell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As the lister reads a log file: bytes as Latin-1, split at line feeds.
    const QStringList lines =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\n');
    qsizetype logLines = 0;
    for (const QString& line : lines)
        logLines += parseExchangeLogLine(line).has_value();

    const QList<WriteAttempt> attempts = findWriteAttempts(lines);
    // Every attempt starts at a log line of its own.
    FUZZ_CHECK(attempts.size() <= logLines);
    for (const WriteAttempt& attempt : attempts) {
        FUZZ_CHECK(attempt.record.isEmpty() || attempt.record.size() == 21);
        FUZZ_CHECK(attempt.result.isEmpty() || attempt.result.size() == 2);
        FUZZ_CHECK(attempt.time.size() == 12);
        const QString text = describeWriteAttempt(attempt);
        FUZZ_CHECK(text.startsWith(attempt.time) && !text.contains('\n'));
    }
    return 0;
}
