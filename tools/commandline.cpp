#include "tools/commandline.h"

#include "vorquellversion.h"

#include <QCoreApplication>

namespace Vorquell {

void setUpProgram(const char* name)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
}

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

} // namespace Vorquell
