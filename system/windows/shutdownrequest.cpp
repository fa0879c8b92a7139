// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/shutdownrequest.h"

#include "system/windows/winhandles.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <csignal>

// The console's requests (Ctrl+C, Ctrl+Break, its window closed, a logoff, a shutdown) come on
// a thread of their own. They are handed to the event loop; for the last three the system ends
// the process as soon as the handler returns, so the handler waits until the program is done
// with the card on the writer, within the few seconds the system grants. A program with windows
// hears a logoff or a shutdown as WM_ENDSESSION instead, on its own thread: the request is
// delivered there and the event loop runs on until the program is done, within the same grace.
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

// The session may always end: Qt would ask the windows to close at WM_QUERYENDSESSION, and a
// window with a card on the writer would refuse, which ends no card sooner and leaves the user's
// logoff or shutdown undone. Windows ends the process once WM_ENDSESSION is answered.
class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    explicit SessionEndFilter(ShutdownRequest* request) : m_request(request) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = TRUE;
            return true;
        }
        // Another program refused it, and the session goes on.
        if (msg->message != WM_ENDSESSION || !msg->wParam)
            return false;
        *result = 0;
        // Every top-level window hears it, some while the first one waits.
        if (m_ending)
            return true;
        m_ending = true;
        QMetaObject::invokeMethod(m_request, "deliver", Qt::DirectConnection, Q_ARG(int, SIGTERM));
        // Until the program quits, which ends every event loop, or the grace has passed.
        QEventLoop loop;
        QTimer::singleShot(CloseGrace, &loop, &QEventLoop::quit);
        loop.exec();
        return true;
    }

private:
    QPointer<ShutdownRequest> m_request;
    bool m_ending = false;
};

SessionEndFilter* sessionEnd = nullptr;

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
        m_listening = failure(systemErrorOf(::GetLastError()));
    if (QCoreApplication* app = QCoreApplication::instance()) {
        sessionEnd = new SessionEndFilter(this);
        app->installNativeEventFilter(sessionEnd);
    }
}

ShutdownRequest::~ShutdownRequest()
{
    if (sessionEnd) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(sessionEnd);
        delete sessionEnd;
        sessionEnd = nullptr;
    }
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    listener = nullptr;
    ::SetEvent(finished);
}

} // namespace Vorquell
