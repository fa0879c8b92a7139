// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/environmentwords.h"

#include "system/fileaccess.h"

#include <QFile>
#include <cstring>

namespace Vorquell {

// Words two kinds of environment trouble: a variable that yields no per-user folder, and a
// command-line argument that is not valid text.
QString userFolderFaultText(const UserFolderFault& fault)
{
    switch (fault.kind) {
    case UserFolderFault::Kind::NotAbsolute:
        return QStringLiteral("%1 is not an absolute path, so there is no per-user folder")
            .arg(fault.variable);
    case UserFolderFault::Kind::NotText:
        return QStringLiteral("%1 is not valid UTF-8, so there is no per-user folder under it")
            .arg(fault.variable);
    }
    Q_UNREACHABLE();
}

QString argumentsNotTextFault(int argc, const char* const argv[])
{
    // Starts at 1 because argv[0] is the program's own name; with no further arguments the result
    // is empty.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i], qsizetype(std::strlen(argv[i])));
        // The raw bytes are tested, since decoding first could already have replaced the invalid
        // ones.
        if (!fileNameAsText(argument))
            return QStringLiteral("argument '%1' is not valid UTF-8; no file can be named by it")
                .arg(QFile::decodeName(argument.toByteArray()));
    }
    return {};
}

} // namespace Vorquell
