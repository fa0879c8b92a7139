// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/terminalinput.h"

#include <QThread>
#include <atomic>
#include <windows.h>

// Windows has no notifier for a console or a pipe: a thread reads standard input and hands what
// came to the event loop. Closing cancels the read it waits in.
namespace Vorquell {

namespace {

class StdinReader : public QThread
{
public:
    explicit StdinReader(TerminalInput* input) : QThread(input), m_input(input) {}

    ~StdinReader() override
    {
        m_stopping = true;
        if (m_thread)
            ::CancelSynchronousIo(m_thread);
        wait();
        if (m_thread)
            ::CloseHandle(m_thread);
    }

protected:
    void run() override
    {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &m_thread, 0,
                          FALSE, DUPLICATE_SAME_ACCESS);
        const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
        char buffer[256];
        while (!m_stopping) {
            DWORD got = 0;
            if (!::ReadFile(in, buffer, sizeof buffer, &got, nullptr) || got == 0) {
                if (!m_stopping)
                    QMetaObject::invokeMethod(m_input, [input = m_input] { emit input->ended(); });
                return;
            }
            const QByteArray bytes(buffer, int(got));
            QMetaObject::invokeMethod(m_input, [input = m_input, bytes] { emit input->received(bytes); });
        }
    }

private:
    TerminalInput* m_input;
    HANDLE m_thread = nullptr;
    std::atomic<bool> m_stopping{false};
};

} // namespace

TerminalInput::TerminalInput(QObject* parent) : QObject(parent)
{
    auto* reader = new StdinReader(this);
    m_watch = reader;
    reader->start();
}

TerminalInput::~TerminalInput()
{
    delete m_watch;
}

bool TerminalInput::isTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void TerminalInput::discardTypedAhead()
{
    ::FlushConsoleInputBuffer(::GetStdHandle(STD_INPUT_HANDLE));
}

} // namespace Vorquell
