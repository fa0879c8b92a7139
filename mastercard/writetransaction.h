#pragma once

#include "configrecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

class TimedExchange;
class ExchangeLog;

namespace Vorquell {

// How one write ended.
enum class WriteOutcome
{
    Rejected,      // the input did not make a record; nothing was sent
    ProbeFailed,   // the probe was not answered with exactly the acknowledge byte
    NoStartByte,   // no exact start byte within the limit after the frame
    NoResult,      // fewer than a result reply's bytes within the limit after the acknowledgement
    Written,       // the writer reported the card written
    WriteFailed,   // the writer reported the write failed
    UnknownResult, // the writer reported a result code of no known meaning
    Closing        // a wait was ended because the program is closing
};

struct WriteReport
{
    WriteOutcome outcome = WriteOutcome::Rejected;
    std::optional<quint8> result; // the writer's result code, when a reply came
    QByteArray frame;             // the frame sent; empty when none went out
    QString rejection;            // Rejected: the record builder's message
    bool portLost = false;        // the failed wait ended because the port went away
};

} // namespace Vorquell

// One write of a master card: build the record, frame it, probe the writer, send the frame,
// answer the writer's start byte and judge its result.
class WriteTransaction
{
public:
    WriteTransaction(TimedExchange& exchange, ExchangeLog& log);

    // Errors raised while sending or logging pass to the caller.
    Vorquell::WriteReport run(const ConfigChoices& choices);

private:
    TimedExchange& m_exchange;
    ExchangeLog& m_log;
};
