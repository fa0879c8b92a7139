// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fakewriter.h"

#include <QTimer>

namespace Vorquell {

// Plays the device side of a card-writing exchange: incoming bytes collect in a buffer that a
// small state machine empties, and a recognised probe, frame or acknowledgement schedules its
// scripted answer on timers.
FakeWriter::FakeWriter(QObject* parent) : QObject(parent)
{
    connect(&m_pty, &PtyPair::bytesReceived, this, &FakeWriter::onBytes);
}

void FakeWriter::play(const QList<Piece>& pieces)
{
    for (const Piece& piece : pieces) {
        const QByteArray bytes = piece.bytes;
        // Delays all count from this call, not from the piece before: 0 and 30 write at 0 and 30
        // ms.
        QTimer::singleShot(piece.delayMs, Qt::PreciseTimer, this, [this, bytes] { m_pty.write(bytes); });
    }
}

void FakeWriter::onBytes(const QByteArray& chunk)
{
    m_pending += chunk;
    while (!m_pending.isEmpty()) {
        const quint8 first = static_cast<quint8>(m_pending.at(0));
        if (m_phase == Phase::Frame || (m_phase == Phase::Idle && first == 0xAA)) {
            m_phase = Phase::Frame;
            // A frame may come in several chunks; the Frame phase keeps its later bytes from being
            // taken for probes.
            if (m_pending.size() < 26)
                return;
            frames.append(m_pending.left(26));
            m_pending.remove(0, 26);
            m_phase = Phase::AwaitAck;
            emit frameTaken();
            play(startAnswer);
            continue;
        }
        m_pending.remove(0, 1);
        if (m_phase == Phase::AwaitAck && first == 0x06) {
            m_phase = Phase::Idle;
            play(resultAnswer);
        } else if (first == 0x02) {
            m_phase = Phase::Idle;
            ++probes;
            play(probeAnswer);
        }
    }
}

} // namespace Vorquell
