// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/filewords.h"

namespace Vorquell {

QString fileErrorText(const FileError& error, const FileFaultWords& words)
{
    const auto own = [&error](const QString& text) {
        return text.isEmpty() ? error.error.text() : text;
    };
    switch (error.fault) {
    case FileFault::SymbolicLink:
        return own(words.symbolicLink);
    case FileFault::Directory:
        return own(words.directory);
    case FileFault::NotRegular:
        return own(words.notRegular);
    case FileFault::TooLarge:
        return own(words.tooLarge);
    case FileFault::KernelFile:
        return words.kernelFile.isEmpty()
                   ? QStringLiteral("not a regular file (a file of the kernel's /proc or /sys), left unread")
                   : words.kernelFile;
    case FileFault::Exists:
    case FileFault::Missing:
    case FileFault::System:
        return error.error.text();
    }
    Q_UNREACHABLE();
}

} // namespace Vorquell
