// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/shutdownrequest.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <csignal>
#include <windows.h>

// The console's requests (Ctrl+C, Ctrl+Break, its window closed, a logoff, a shutdown) come on
// a thread of their own. They are handed to the event loop; for the last three the system ends
// the process as soon as the handler returns, so the handler waits until the program is done
// with the card on the writer, within the few seconds the system grants.
namespace Vorquell {

namespace {

std::atomic<ShutdownRequest*> listener{nullptr};
HANDLE finished = nullptr;

// The system ends the process five seconds after a close, a logoff or a shutdown.
constexpr DWORD CloseGrace = 4500;

int signalFor(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    default:
        return SIGTERM;
    }
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    ShutdownRequest* request = listener.load();
    if (!request)
        return FALSE;
    QMetaObject::invokeMethod(request, "deliver", Qt::QueuedConnection, Q_ARG(int, signalFor(event)));
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(finished, CloseGrace);
    return TRUE;
}

} // namespace

ShutdownRequest::ShutdownRequest(QObject* parent) : QObject(parent)
{
    finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener = this;
    if (!::SetConsoleCtrlHandler(onConsoleEvent, TRUE))
        m_listening = failure(int(::GetLastError()));
}

ShutdownRequest::~ShutdownRequest()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    listener = nullptr;
    ::SetEvent(finished);
}

} // namespace Vorquell
