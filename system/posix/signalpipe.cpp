// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/signalpipe.h"

#include "system/posix/native.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Vorquell {

namespace {

int signalPipe[2] = {-1, -1};
// The handlers there were before, by signal number.
struct sigaction previous[NSIG] = {};

void onSignal(int signalNumber)
{
    const int saved = errno;
    const char byte = char(signalNumber);
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), m_signals(signalNumbers)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = systemErrorOf(errno);
        m_signals.clear();
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::drain);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : m_signals)
        ::sigaction(signalNumber, &action, &previous[signalNumber]);
}

Result<void, SystemError> SignalPipe::listening() const
{
    if (!m_error.text().isEmpty())
        return failure(m_error);
    return {};
}

SignalPipe::~SignalPipe()
{
    for (const int signalNumber : m_signals)
        ::sigaction(signalNumber, &previous[signalNumber], nullptr);
    if (!m_notifier)
        return;
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SignalPipe::drain()
{
    char bytes[64];
    ssize_t n = 0;
    int first = 0;
    while ((n = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
        if (first == 0)
            first = bytes[0];
    }
    if (m_signalNumber == 0 && first != 0) {
        m_signalNumber = first;
        emit delivered(m_signalNumber);
    }
}

void ignoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace Vorquell
