// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/shutdownrequest.h"

#include "system/windows/winhandles.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <csignal>

// The console's requests (Ctrl+C, Ctrl+Break, its window closed, a logoff, a shutdown) come on
// a thread of their own. They are handed to the event loop; for the last three the system ends
// the process as soon as the handler returns, so the handler waits until the program is done
// with the card on the writer, within the few seconds the system grants. A program with windows
// is asked first whether the session may end, on its own thread: while the program holds, the
// answer is no and the request is delivered, so that the program ends once it is done. Otherwise
// the request is delivered when the session ends and the event loop runs on until the program
// is done, within the same grace.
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

// The hold answers WM_QUERYENDSESSION, not Qt, which would ask the windows to close. Work that
// waits below this handler on the stack cannot go on until it returns, and Windows ends the
// process once WM_ENDSESSION is answered: only a session put off lets that work finish.
class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    explicit SessionEndFilter(ShutdownRequest* request) : m_request(request) {}
    ~SessionEndFilter() override { release(); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = putOff(msg->hwnd, msg->lParam) ? FALSE : TRUE;
            return true;
        }
        // Another program refused it, or this one, and the session goes on.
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
    // A forced end cannot be put off: Windows ends the process whatever the answer.
    bool putOff(HWND window, LPARAM how)
    {
        if (!m_request || (how & ENDSESSION_CRITICAL))
            return false;
        const QString reason = m_request->holdReason();
        if (reason.isEmpty())
            return false;
        // Windows shows the reason of a visible window; Qt's hidden ones refuse without one.
        if (::IsWindowVisible(window) && !m_blocked.contains(window) &&
            ::ShutdownBlockReasonCreate(window, reinterpret_cast<LPCWSTR>(reason.utf16())))
            m_blocked.append(window);
        if (!m_watch) {
            m_watch = QObject::connect(QAbstractEventDispatcher::instance(),
                                       &QAbstractEventDispatcher::aboutToBlock, m_request, [this] {
                                           if (m_request->holdReason().isEmpty())
                                               release();
                                       });
        }
        // Queued: the window closes from the event loop, not from inside the system's question.
        QMetaObject::invokeMethod(m_request, "deliver", Qt::QueuedConnection, Q_ARG(int, SIGTERM));
        return true;
    }

    void release()
    {
        QObject::disconnect(m_watch);
        m_watch = {};
        for (HWND window : std::as_const(m_blocked))
            ::ShutdownBlockReasonDestroy(window);
        m_blocked.clear();
    }

    QPointer<ShutdownRequest> m_request;
    bool m_ending = false;
    QList<HWND> m_blocked;
    QMetaObject::Connection m_watch;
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
