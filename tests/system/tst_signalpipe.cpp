// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/signalpipe.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace Vorquell;

namespace {

// Checks that SignalPipe reports a raised signal from the event loop and gives the signals back to
// their earlier handlers when it is destroyed. The tests raise real signals in their own process.
// This flag is how the second test sees whether the earlier handler ran.
volatile sig_atomic_t earlierHandlerRan = 0;

void earlierHandler(int)
{
    earlierHandlerRan = 1;
}

} // namespace

class TestSignalPipe : public QObject
{
    Q_OBJECT

private slots:
    void firstSignalIsDeliveredOnceThroughTheEventLoop();
    void handlersBeforeComeBackAfterwards();
};

void TestSignalPipe::firstSignalIsDeliveredOnceThroughTheEventLoop()
{
    SignalPipe pipe({SIGUSR1, SIGUSR2});
    QVERIFY(pipe.listening().ok());
    QSignalSpy delivered(&pipe, &SignalPipe::delivered);
    ::raise(SIGUSR2);
    ::raise(SIGUSR1);
    // Nothing happens inside the handler: the news waits for the event loop.
    QVERIFY(!pipe.raised());
    QVERIFY(delivered.wait(5000));
    // The wait above ends at the first delivery; this extra time would let a second one, for
    // SIGUSR1, show up in the count.
    QTest::qWait(50);
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first().first().toInt(), SIGUSR2);
    QCOMPARE(pipe.signalNumber(), SIGUSR2);
    QVERIFY(pipe.raised());
}

void TestSignalPipe::handlersBeforeComeBackAfterwards()
{
    earlierHandlerRan = 0;
    const auto previous = std::signal(SIGUSR1, earlierHandler);
    {
        // The inner scope ends the pipe's life, so the same signal is raised once with it and once
        // after it.
        const SignalPipe pipe({SIGUSR1});
        ::raise(SIGUSR1);
        QCOMPARE(int(earlierHandlerRan), 0);
    }
    ::raise(SIGUSR1);
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the test's handler installed.
    std::signal(SIGUSR1, previous);
    QCOMPARE(int(earlierHandlerRan), 1);
}

QTEST_GUILESS_MAIN(TestSignalPipe)
#include "tst_signalpipe.moc"
