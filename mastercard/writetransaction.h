// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/linkproblem.h"
#include "link/timedexchange.h"
#include "link/writerprobe.h"
#include "protocol/cardconfiguration.h"
#include "protocol/cardoutcome.h"
#include "system/result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace Vorquell {

class TimedExchange;
class ExchangeLog;

// How far a write got: the step it ended in.
enum class WriteStage
{
    Checking,          // the input did not make a record; nothing was sent
    Probing,           // the probe was sent
    AwaitingStartByte, // the frame was sent
    AwaitingResult,    // the acknowledgement was sent
};

struct WriteReport
{
    // Nothing when the write was no card attempt: the input was rejected (stage Checking) or a
    // wait was ended because the program is closing.
    std::optional<CardOutcome> outcome;
    WriteStage stage = WriteStage::Checking;
    std::optional<quint8> result;             // the writer's result code, when a reply came
    QByteArray record;                        // the record framed; empty when the input was rejected
    QByteArray frame;                         // the frame sent; empty when none went out
    std::optional<ConfigRejection> rejection; // Checking: the check the input failed
    // The log failed once the frame was out and the write went on to its end: the log's error.
    std::optional<LinkProblem> logError;
    // The step before the frame refused it: nothing went out after the probe.
    bool heldBack = false;

    bool rejected() const { return stage == WriteStage::Checking; }
    bool closing() const { return !rejected() && !outcome && !heldBack; }
    // The port went away once the frame was out: the writer may have written the card.
    bool lostWithCardOnTheWriter() const
    {
        return outcome == CardOutcome::PortLost && stage >= WriteStage::AwaitingStartByte;
    }
};

// One write of a master card: build the record, frame it, probe the writer, send the frame,
// answer the writer's start byte and judge its result.
class WriteTransaction
{
public:
    WriteTransaction(TimedExchange& exchange, ExchangeLog& log);

    // A send into a port that went away ends the write as PortLost. A send into an open port
    // that fails ends the write as the failure, and so does the log until the frame is out, with
    // nothing on the card. From then on the writer may be writing the card: a failing log no
    // longer ends the write, whose outcome would be lost with it, and its error comes back in
    // WriteReport::logError.
    Result<WriteReport, LinkProblem> run(const CardConfiguration& configuration);

    // Asked with the record while the probe is out, so that its work costs the card no time;
    // false holds the frame back, and once the writer answered the write ends with nothing sent
    // after the probe (WriteReport::heldBack).
    void setBeforeFrame(std::function<bool(const QByteArray& record)> beforeFrame)
    {
        m_beforeFrame = std::move(beforeFrame);
    }

    // The step the running write is in; from AwaitingStartByte on the writer may be writing
    // the card, so whoever stops the program lets the write end first.
    WriteStage stage() const { return m_stage; }

private:
    // A wait that found no reply: its own failure, unless the port went away or the program is
    // closing. A failure waits for a quiet line and logs what came late.
    WriteReport waitFailed(WriteReport report, CardOutcome failure, WaitEnd end);
    WriteReport portLost(WriteReport report);
    // A failure into a closed port is the port's loss; any other failure passes.
    Result<ProbeEnd, LinkProblem> probe(const std::function<void()>& whileOut);
    // False when the port went away; any other failure passes.
    Result<bool, LinkProblem> sent(const QByteArray& bytes);
    // Only once the frame is out: a failure is kept for the report, the first one.
    void logLine(const QString& data, const QString& direction, const QDateTime& at);

    TimedExchange& m_exchange;
    ExchangeLog& m_log;
    WriteStage m_stage = WriteStage::Checking;
    std::optional<LinkProblem> m_logError;
    std::function<bool(const QByteArray&)> m_beforeFrame;
};

} // namespace Vorquell
