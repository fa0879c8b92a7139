// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/ptypair.h"

#include <QByteArray>
#include <QList>
#include <QObject>

namespace Vorquell {

// A card writer played by the test on the master side of a pty: it answers the probe, the
// frame and the acknowledgement with whatever the test sets, after the delays it sets.
class FakeWriter : public QObject
{
    Q_OBJECT

public:
    struct Piece
    {
        int delayMs;
        QByteArray bytes;
    };

    explicit FakeWriter(QObject* parent = nullptr);

    PtyPair& pty() { return m_pty; }
    QString slavePath() const { return m_pty.slavePath(); }

    // Empty answers mean silence.
    QList<Piece> probeAnswer{{0, QByteArray::fromHex("06")}};
    QList<Piece> startAnswer{{0, QByteArray::fromHex("02")}};
    QList<Piece> resultAnswer{{0, QByteArray::fromHex("0200000003")}};

    // Every frame the writer took, and how often it was probed.
    QList<QByteArray> frames;
    int probes = 0;

signals:
    void frameTaken();

private:
    void onBytes(const QByteArray& chunk);
    void play(const QList<Piece>& pieces);

    PtyPair m_pty;
    QByteArray m_pending;
    enum class Phase
    {
        Idle,
        Frame,
        AwaitAck
    } m_phase = Phase::Idle;
};

} // namespace Vorquell
