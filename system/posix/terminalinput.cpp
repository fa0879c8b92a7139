// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/terminalinput.h"

#include "system/fileaccess.h"
#include "system/posix/native.h"

#include <QSocketNotifier>
#include <termios.h>
#include <unistd.h>

namespace Vorquell {

TerminalInput::TerminalInput(QObject* parent) : QObject(parent)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    m_watch = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        FileHandle input = NativeFile::adopt(STDIN_FILENO);
        const WaitingBytes typed = readWaiting(input, 256);
        NativeFile::release(input); // standard input stays open
        if (typed.ended) {
            notifier->setEnabled(false);
            emit ended();
        } else if (!typed.bytes.isEmpty()) {
            emit received(typed.bytes);
        }
    });
}

TerminalInput::~TerminalInput() = default;

bool TerminalInput::isTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

void TerminalInput::discardTypedAhead()
{
    ::tcflush(STDIN_FILENO, TCIFLUSH);
}

} // namespace Vorquell
