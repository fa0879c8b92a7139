/*
 * Hands SIGINT from a signal handler to Qt's event loop through a pipe whose ends are file-wide,
 * since a handler is given no object, and puts the earlier action back on destruction.
 */
#include "interruptsignal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Vorquell {

namespace {

int signalPipe[2] = {-1, -1};
struct sigaction previous = {};

void onSignal(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // On a full pipe the non-blocking write fails at once; the bytes already there wake the loop
    // anyway.
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

} // namespace

InterruptSignal::InterruptSignal(QObject* parent) : QObject(parent)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("cannot make the signal pipe");
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptSignal::drain);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previous);
}

InterruptSignal::~InterruptSignal()
{
    ::sigaction(SIGINT, &previous, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void InterruptSignal::drain()
{
    char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (!m_raised) {
        m_raised = true;
        emit interrupted();
    }
}

} // namespace Vorquell
