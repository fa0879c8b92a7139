// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/testfiles.h"

#include "system/testing/filenodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vorquell {

// Writes and reads whole files for tests: a failed write ends the program, while a failed read
// gives empty bytes.
QString writeFile(const QString& path, const QByteArray& bytes, std::optional<int> mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes what QFile still buffers, so the contents are handed over before the mode
    // changes.
    file.close();
    if (mode && !setFileMode(path, *mode))
        qFatal("cannot change the mode of %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace Vorquell
