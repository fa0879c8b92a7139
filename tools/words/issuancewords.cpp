// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/issuancewords.h"

#include "tools/words/filewords.h"

namespace Vorquell {

namespace {

QString recordFileText(const FileError& error)
{
    FileFaultWords words;
    words.symbolicLink = QStringLiteral("is a symbolic link; give the file itself");
    words.directory = QStringLiteral("is a directory; give a file");
    words.notRegular = QStringLiteral("not a regular file");
    return fileErrorText(error, words);
}

// A journal is the program's own: anything else at its name was put there.
QString journalFileText(const FileError& error)
{
    FileFaultWords words;
    words.symbolicLink = QStringLiteral("is a symbolic link, not a journal this program made; move it away");
    words.directory = QStringLiteral("is a directory, not a journal this program made; move it away");
    words.notRegular = QStringLiteral("not a regular file, not a journal this program made; move it away");
    return fileErrorText(error, words);
}

} // namespace

QString issuanceRecordFaultText(const IssuanceRecordFault& fault)
{
    switch (fault.kind) {
    case IssuanceRecordFaultKind::File:
        return fault.journal.isEmpty() ? recordFileText(fault.file) : journalFileText(fault.file);
    case IssuanceRecordFaultKind::KernelFile:
        return QStringLiteral("is in /proc or /sys, not a file that keeps rows");
    case IssuanceRecordFaultKind::ForeignHeader:
        return QStringLiteral("its first line is not the issuance record's header; give a new file "
                              "or a record this program wrote");
    case IssuanceRecordFaultKind::NotLocked:
        return QStringLiteral("cannot lock: ") + fault.file.error.text();
    case IssuanceRecordFaultKind::NotOpen:
        return QStringLiteral("not open");
    case IssuanceRecordFaultKind::PartialRow:
        return recordFileText(fault.file) + QStringLiteral("; a partial row may remain");
    }
    Q_UNREACHABLE();
}

QString issuanceFaultLine(const QString& record, const IssuanceRecordFault& fault)
{
    QString line =
        fault.journal.isEmpty()
            ? record
            : QStringLiteral("%1 (a journal of the issuance record %2)").arg(fault.journal, record);
    line += QStringLiteral(": ") + issuanceRecordFaultText(fault);
    if (fault.unsyncedCard > 0)
        line = QStringLiteral("card %1 %2 but could not be recorded: ")
                   .arg(fault.unsyncedCard)
                   .arg(fault.unsyncedOutcome == CardOutcome::Written ? QStringLiteral("was written")
                                                                      : QStringLiteral("was attempted")) +
               line;
    return line;
}

QString issuanceStatusFaultText(const IssuanceRecordFault& fault)
{
    // Only looked at, not written to: no advice on which file to give.
    if (fault.kind == IssuanceRecordFaultKind::ForeignHeader)
        return QStringLiteral("its first line is not the issuance record's header");
    return issuanceRecordFaultText(fault);
}

} // namespace Vorquell
