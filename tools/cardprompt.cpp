#include "tools/cardprompt.h"

#include "system/signalpipe.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace Vorquell {

bool stdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool askForCard(int card, int count, const SignalPipe& interrupt)
{
    std::fprintf(stderr, "Place card %d of %d on the writer and press Enter (Ctrl+C stops): ", card, count);
    std::fflush(stderr);

    enum class Answer
    {
        Waiting,
        Enter,
        Stop
    } answer = Answer::Waiting;
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0)
            answer = Answer::Stop;
        else if (std::find(bytes, bytes + n, '\n') != bytes + n)
            answer = Answer::Enter;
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
    return answer == Answer::Enter && !interrupt.raised();
}

} // namespace Vorquell
