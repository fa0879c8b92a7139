// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardoutcome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Vorquell {

// One write of a master card as the exchange log shows it.
struct WriteAttempt
{
    QString time; // the probe's send time, or the frame's when no answered probe precedes it
    CardOutcome outcome = CardOutcome::ProbeFailed; // never PortLost: the log cannot tell it
    QString result;                                 // the result byte's two hex digits; empty without a reply
    QByteArray record; // the 21 record bytes, key and password zero where the log masks them; empty
                       // when no frame was sent
};

// Finds the write attempts of a log one line at a time, so a log of any length is read in
// bounded memory. A write begins with the probe 02 and sends its frame after the answer 06; a
// probe without the answer cannot be told from a port search and is listed as probe-failed. A
// probe answered 06 and followed by no frame opened a port and is left out. Lines that are not
// log lines are passed over.
class WriteAttemptFinder
{
public:
    WriteAttemptFinder();
    ~WriteAttemptFinder();
    WriteAttemptFinder(const WriteAttemptFinder&) = delete;
    WriteAttemptFinder& operator=(const WriteAttemptFinder&) = delete;

    void take(const QString& line);
    // The log has ended: a write or probe still open is as complete as the log shows it.
    void finish();
    // The attempts that ended since the last call, oldest first.
    QList<WriteAttempt> takeFound();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Every write attempt in the lines of a log, oldest first.
QList<WriteAttempt> findWriteAttempts(const QStringList& lines);

} // namespace Vorquell
