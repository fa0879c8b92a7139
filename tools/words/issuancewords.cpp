// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/issuancewords.h"

#include "tools/words/filewords.h"

namespace Vorquell {

namespace {

// Words the faults of the issuance record file. File errors pass through one helper that supplies
// this record's phrases, and the status variant changes a single case before handing the rest to
// the general function. The texts are fragments meant to follow the file's path.
QString recordFileText(const FileError& error)
{
    FileFaultWords words;
    words.symbolicLink = QStringLiteral("is a symbolic link; give the file itself");
    words.directory = QStringLiteral("is a directory; give a file");
    words.notRegular = QStringLiteral("not a regular file");
    return fileErrorText(error, words);
}

} // namespace

QString issuanceRecordFaultText(const IssuanceRecordFault& fault)
{
    switch (fault.kind) {
    case IssuanceRecordFaultKind::File:
        return recordFileText(fault.file);
    case IssuanceRecordFaultKind::KernelFile:
        return QStringLiteral("is in /proc or /sys, not a file that keeps rows");
    case IssuanceRecordFaultKind::ForeignHeader:
        return QStringLiteral("its first line is not the issuance record's header; give a new file "
                              "or a record this program wrote");
    case IssuanceRecordFaultKind::NotLocked:
        // Goes straight to the error number, as the fault here is the lock and not the kind of
        // file.
        return QStringLiteral("cannot lock: ") + systemErrorText(fault.file.code);
    case IssuanceRecordFaultKind::NotOpen:
        return QStringLiteral("not open");
    case IssuanceRecordFaultKind::PartialRow:
        // The cause comes first, then the warning that the file may now end in an incomplete row.
        return recordFileText(fault.file) + QStringLiteral("; a partial row may remain");
    }
    Q_UNREACHABLE();
}

QString issuanceStatusFaultText(const IssuanceRecordFault& fault)
{
    // Only looked at, not written to: no advice on which file to give.
    if (fault.kind == IssuanceRecordFaultKind::ForeignHeader)
        return QStringLiteral("its first line is not the issuance record's header");
    return issuanceRecordFaultText(fault);
}

} // namespace Vorquell
