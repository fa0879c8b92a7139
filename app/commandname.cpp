// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandname.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace Vorquell {

QString commandTyped()
{
    const QStringList arguments = QCoreApplication::arguments();
    QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    // Windows starts the program as NAME.exe whatever was typed.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

void printCommandVersion()
{
    std::printf("%s %s\n", qPrintable(commandTyped()), qPrintable(QCoreApplication::applicationVersion()));
    std::fflush(stdout);
}

} // namespace Vorquell
