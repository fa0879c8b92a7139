// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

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
    Interrupted,   // the program ended after the card's frame may have gone out, before its outcome
};

// One outcome: its word in the JSON output, the issuance record and the log listing, and
// whether the exchange log can tell it.
struct CardOutcomeRow
{
    CardOutcome outcome;
    const char* name; // "write-failed"
    bool logged;

    QString nameText() const { return QString::fromLatin1(name); }
};

using CardOutcomeRows = std::array<CardOutcomeRow, 8>;

// Every outcome, in the order of the enumeration.
const CardOutcomeRows& cardOutcomes();

QString cardOutcomeName(CardOutcome outcome);

// The outcome of a result reply with this result code.
CardOutcome cardOutcomeOfResult(quint8 result);

} // namespace Vorquell
