// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>

namespace Vorquell {

// What one reader of files calls the faults it names in its own words. An empty text leaves the
// system's text for the error number, as for a fault that reader never meets.
struct FileFaultWords
{
    QString symbolicLink;
    QString directory;
    QString notRegular;
    QString tooLarge;
    QString kernelFile; // empty: the words every reader says of it
};

// A file fault in words: the reader's own for the kinds of file it refuses, else the system's.
QString fileErrorText(const FileError& error, const FileFaultWords& words);

} // namespace Vorquell
