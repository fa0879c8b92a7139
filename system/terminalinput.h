// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

namespace Vorquell {

// Standard input as an operator's keyboard, read through the event loop so that a signal is
// seen while nobody types.
class TerminalInput : public QObject
{
    Q_OBJECT

public:
    explicit TerminalInput(QObject* parent = nullptr);
    ~TerminalInput() override;

    // Whether standard input is a terminal, so that an operator can answer.
    static bool isTerminal();
    // Throws away what was typed and not read yet.
    static void discardTypedAhead();

signals:
    void received(const QByteArray& bytes);
    // The end of input, or an error that will not pass; nothing more is read.
    void ended();

private:
    // What watches standard input for this system: a notifier, or a reading thread.
    QObject* m_watch = nullptr;
};

} // namespace Vorquell
