#pragma once

#include "system/fileaccess.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// A small regular file read without ever blocking: a FIFO, a device, a directory or a huge
// file is refused before a byte is read.
struct SmallFile
{
    QByteArray bytes;
    QString error; // "FILE: reason"; empty when read
    FileStatus status;
};

SmallFile readSmallFile(const QString& path, qint64 maxSize);

// Why a file that holds secrets may not be used, with the command that fixes it; empty when
// it belongs to the user and no one else may read or write it.
QString secretsFileProblem(const QString& path, const SmallFile& file);

// Replaces the file as a whole, or leaves it as it was; owner-only (0600) when asked.
QString writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly);

} // namespace Vorquell
