#pragma once

#include <QString>

namespace Vorquell {

// How one card attempt ended. The list lives beside the protocol so that the log reader, which
// knows no write transaction, tells the same outcomes by the same words as the writer's outputs.
enum class CardOutcome
{
    Written,       // the writer reported the card written
    WriteFailed,   // the writer reported the write failed
    UnknownResult, // the writer reported a result code of no known meaning
    ProbeFailed,   // the probe was not answered with exactly the acknowledge byte
    NoStartByte,   // no exact start byte within the limit after the frame
    NoResult,      // fewer than a result reply's bytes within the limit after the acknowledgement
    PortLost,      // the port went away during the write
};

// The outcome's word in the JSON output, the issuance record and the log listing.
QString cardOutcomeName(CardOutcome outcome);

// The outcome of a result reply with this result code.
CardOutcome cardOutcomeOfResult(quint8 result);

} // namespace Vorquell
