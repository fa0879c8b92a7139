// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/framereader.h"
#include "protocol/protocolconstants.h"
#include "system/fileaccess.h"
#include "tools/linepace.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <optional>

class QSocketNotifier;

namespace Vorquell {

// How the simulated writer answers; the defaults are a well-behaved writer, the rest are faults
// to train on and to test the program against.
struct WriterBehaviour
{
    bool silent = false;                                            // answers nothing at all
    QByteArray probeReply = QByteArray(1, char(Protocol::AckByte)); // answer to the probe
    std::chrono::milliseconds startDelay{0};                        // before the start byte
    std::optional<std::chrono::milliseconds> splitReplyGap;         // reply in two pieces this far apart
    bool shortReply = false;                                        // leaves off the reply's last byte
    quint8 goodResult = 0x00;                                       // result code for a good frame
    int baud = 0; // paces both directions as an 8N1 line of this speed; 0: as fast as the pty goes
};

// The card writer's side of the line, on a line it does not own: answers the probe,
// reads a configuration frame, sends its start byte, waits for the acknowledgement and replies
// with the result. Tells every event as a line of text; never the card key or the password.
class SimulatedWriter : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Idle,        // answering probes, reading frames
        Writing,     // a frame is in, the start byte is not sent yet
        AwaitingAck, // start byte sent
        Replying     // between the two pieces of a split reply
    };

    static constexpr std::chrono::milliseconds StallLimit{1000};
    static constexpr std::chrono::milliseconds AckLimit{1500};

    SimulatedWriter(const FileHandle& line, const WriterBehaviour& behaviour, QObject* parent = nullptr);

    State state() const { return m_state; }

    // Takes effect for what happens next; a reply or a start byte already under way keeps the
    // behaviour it began with.
    void setBehaviour(const WriterBehaviour& behaviour);

    // Start byte, result, the command answered, XOR of those three, end byte.
    static QByteArray Reply(quint8 result);

signals:
    void event(const QString& line);
    // After the whole reply to a frame that was written (result 00).
    void cardWritten(const QByteArray& record);

private:
    struct Arriving
    {
        LinePace::Clock::time_point at;
        char byte;
        quint64 chunk; // bytes of one read share a number
    };
    struct Leaving
    {
        LinePace::Clock::time_point at;
        char byte;
    };

    void readLine();
    void takeArrived();
    void putOnLine();
    void take(char byte);
    void judge(const FrameVerdict& verdict);
    void answerProbe();
    void sendStartByte();
    void sendReply();
    void sendRest();
    void dropStalledFrame();
    void giveUpOnAck();
    void send(const QByteArray& bytes);
    void writeNow(const QByteArray& bytes);
    void setState(State state);
    void tell(const QString& line);
    void flushIgnored();

    const FileHandle& m_line;
    WriterBehaviour m_behaviour;
    State m_state = State::Idle;
    FrameReader m_reader;
    quint8 m_result = 0;
    QByteArray m_record; // of the frame being answered
    bool m_tailOfBadFrame = false;
    QByteArray m_replyRest;
    std::chrono::milliseconds m_startDelay{0};
    std::chrono::milliseconds m_splitGap{0};
    LinePace m_inPace;
    LinePace m_outPace;
    std::deque<Arriving> m_arriving;
    std::deque<Leaving> m_leaving;
    quint64 m_chunks = 0;
    qsizetype m_ignored = 0; // bytes read and not acted on, not told yet
    QSocketNotifier* m_notifier;
    QTimer m_stallTimer;
    QTimer m_startTimer;
    QTimer m_ackTimer;
    QTimer m_splitTimer;
    QTimer m_arrivalTimer;
    QTimer m_departureTimer;
};

} // namespace Vorquell
