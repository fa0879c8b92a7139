// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commandline.h"

#include "vorquellversion.h"

#include <QCoreApplication>

namespace Vorquell {

// printError and printVersion read these back, so this has to run before either.
void setUpProgram(const char* name)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
}

// Flushed after each line, so standard output and standard error stay in order when both go to one
// place.
void printLine(std::FILE* stream, const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void printError(const QString& message)
{
    printLine(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + message);
}

void printVersion()
{
    printLine(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') +
                          QCoreApplication::applicationVersion());
}

QString fillLines(const QString& text, int width, const QString& indent)
{
    QString filled;
    QString line = indent;
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Longer than the indent means the line already holds a word. With width 10, "aaa bbb"
        // plus "cccc" would need 12 characters, so a new line begins. A word longer than the width
        // gets a line of its own, uncut.
        if (line.size() > indent.size()) {
            if (line.size() + 1 + word.size() > width) {
                filled += line + QLatin1Char('\n');
                line = indent;
            } else {
                line += QLatin1Char(' ');
            }
        }
        line += word;
    }
    return filled + line;
}

} // namespace Vorquell
