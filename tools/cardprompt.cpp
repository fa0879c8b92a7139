// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cardprompt.h"

#include "system/shutdownrequest.h"
#include "system/terminalinput.h"

#include <QEventLoop>
#include <cstdio>

namespace Vorquell {

bool stdinIsTerminal()
{
    return TerminalInput::isTerminal();
}

CardAnswer askForCard(int card, int count, const ShutdownRequest& interrupt)
{
    // Runs before the question is printed, so an Enter typed in reply to it is not thrown away.
    TerminalInput::discardTypedAhead();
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
    TerminalInput input;
    // Input may arrive in pieces, so they are collected until a line is complete. Any line but "q"
    // or "Q", blanks around it ignored, counts as Enter.
    QObject::connect(&input, &TerminalInput::received, &loop, [&](const QByteArray& typed) {
        line.append(typed);
        const qsizetype end = line.indexOf('\n');
        if (end < 0)
            return;
        answer = line.left(end).trimmed().toLower() == "q" ? Answer::Stop : Answer::Enter;
        loop.quit();
    });
    QObject::connect(&input, &TerminalInput::ended, &loop, [&] {
        answer = Answer::Stop;
        loop.quit();
    });
    QObject::connect(&interrupt, &ShutdownRequest::delivered, &loop, [&] {
        answer = Answer::Stop;
        loop.quit();
    });
    // A signal raised before the connections above were made would not end the loop, so it is
    // tested first.
    if (!interrupt.raised())
        loop.exec();
    if (answer != Answer::Enter)
        std::fputc('\n', stderr);
    // A signal wins even over an Enter already read, so no further card is started.
    if (interrupt.raised())
        return CardAnswer::Interrupted;
    return answer == Answer::Enter ? CardAnswer::Next : CardAnswer::Stop;
}

} // namespace Vorquell
