#pragma once

#include "configrecord.h"

#include <QString>

class TimedExchange;
class ExchangeLog;

// What the write needs of the window: the generate button, status panel 3 and its
// information box.
class WriteTransactionHost
{
public:
    virtual ~WriteTransactionHost() = default;
    virtual void setGenerateEnabled(bool enabled) = 0;
    virtual void setResultPanel(const QString& text) = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual bool portReady() const = 0;
};

// One press of the generate button: check and build the record, frame it, probe the writer,
// send the frame, answer the writer's start byte and judge its result.
class WriteTransaction
{
public:
    enum class Outcome
    {
        Rejected,
        ProbeFailed,
        NoStartByte,
        NoResult,
        Written,
        WriteFailed,
        UnknownResult,
        Closing,
    };

    WriteTransaction(TimedExchange& exchange, ExchangeLog& log, WriteTransactionHost& host);

    // Errors raised while sending or logging pass to the caller.
    Outcome run(const ConfigChoices& choices);

private:
    // Ends a step: the button comes back only while the writer is still connected.
    Outcome finish(Outcome outcome, const QString& panelText, const QString& message,
                   bool enableAfterMessage);

    TimedExchange& m_exchange;
    ExchangeLog& m_log;
    WriteTransactionHost& m_host;
};
