#include "tools/cardprompt.h"

#include "system/signalpipe.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace Vorquell {

bool stdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

CardAnswer askForCard(int card, int count, const SignalPipe& interrupt)
{
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    std::fprintf(stderr, "Place card %d of %d on the writer and press Enter (q stops): ", card, count);
    std::fflush(stderr);

    enum class Answer
    {
        Waiting,
        Enter,
        Stop
    } answer = Answer::Waiting;
    QByteArray line;
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            answer = Answer::Stop;
        } else {
            line.append(bytes, n);
            const qsizetype end = line.indexOf('\n');
            if (end >= 0)
                answer = line.left(end).trimmed().toLower() == "q" ? Answer::Stop : Answer::Enter;
        }
        if (answer != Answer::Waiting)
            loop.quit();
    });
    QObject::connect(&interrupt, &SignalPipe::delivered, &loop, [&] {
        answer = Answer::Stop;
        loop.quit();
    });
    if (!interrupt.raised())
        loop.exec();
    if (answer != Answer::Enter)
        std::fputc('\n', stderr);
    if (interrupt.raised())
        return CardAnswer::Interrupted;
    return answer == Answer::Enter ? CardAnswer::Next : CardAnswer::Stop;
}

} // namespace Vorquell
