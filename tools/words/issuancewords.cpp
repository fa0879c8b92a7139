// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/issuancewords.h"

#include "tools/words/filewords.h"

#include <QCoreApplication>
#include <optional>

namespace Vorquell {

namespace {

// One front end's words for the record's faults; the faults are told the same way in each.
struct RecordFaultWords
{
    FileFaultWords recordFile;
    std::optional<FileFaultWords> journalFile; // none: as the record's file
    QString kernelFile;
    QString foreignHeader;
    QString foreignHeaderSeen; // only looked at: no advice on which file to give
    QString notLocked;         // %1: the system's reason
    QString notOpen;
    QString partialRow; // %1: the file's fault
};

// The tools' words.
RecordFaultWords toolWords()
{
    RecordFaultWords words;
    words.recordFile.symbolicLink = QStringLiteral("is a symbolic link; give the file itself");
    words.recordFile.directory = QStringLiteral("is a directory; give a file");
    words.recordFile.notRegular = QStringLiteral("not a regular file");
    // A journal is the program's own: anything else at its name was put there.
    FileFaultWords journal;
    journal.symbolicLink =
        QStringLiteral("is a symbolic link, not a journal this program made; move it away");
    journal.directory = QStringLiteral("is a directory, not a journal this program made; move it away");
    journal.notRegular = QStringLiteral("not a regular file, not a journal this program made; move it away");
    words.journalFile = journal;
    words.kernelFile = QStringLiteral("is in /proc or /sys, not a file that keeps rows");
    words.foreignHeader =
        QStringLiteral("its first line is not the issuance record's header; give a new file "
                       "or a record this program wrote");
    words.foreignHeaderSeen = QStringLiteral("its first line is not the issuance record's header");
    words.notLocked = QStringLiteral("cannot lock: %1");
    words.notOpen = QStringLiteral("not open");
    words.partialRow = QStringLiteral("%1; a partial row may remain");
    return words;
}

// The window's, in its language at the moment.
RecordFaultWords windowWords()
{
    RecordFaultWords words;
    words.recordFile.symbolicLink =
        QCoreApplication::translate("Vorquell::RecordReasons", "是符号链接；请给出文件本身");
    words.recordFile.directory = QCoreApplication::translate("Vorquell::RecordReasons", "是目录；请给出文件");
    words.recordFile.notRegular = QCoreApplication::translate("Vorquell::RecordReasons", "不是普通文件");
    words.kernelFile = QCoreApplication::translate(
        "Vorquell::RecordReasons",
        "位于系统文件系统（/proc、/sys）上，那里不能保存记录；请选择你自己文件夹中的文件");
    words.foreignHeader = QCoreApplication::translate(
        "Vorquell::RecordReasons", "第一行不是发卡记录的表头；请给出新文件或本程序写的记录");
    words.foreignHeaderSeen =
        QCoreApplication::translate("Vorquell::RecordReasons", "第一行不是发卡记录的表头");
    words.notLocked = QCoreApplication::translate("Vorquell::RecordReasons", "无法加锁：%1");
    words.notOpen = QCoreApplication::translate("Vorquell::RecordReasons", "尚未打开");
    words.partialRow =
        QCoreApplication::translate("Vorquell::RecordReasons", "%1；文件中可能留下不完整的一行");
    return words;
}

QString faultText(const IssuanceRecordFault& fault, const RecordFaultWords& words)
{
    switch (fault.kind) {
    case IssuanceRecordFaultKind::File:
        return fileErrorText(fault.file, fault.journal.isEmpty() || !words.journalFile ? words.recordFile
                                                                                       : *words.journalFile);
    case IssuanceRecordFaultKind::KernelFile:
        return words.kernelFile;
    case IssuanceRecordFaultKind::ForeignHeader:
        return words.foreignHeader;
    case IssuanceRecordFaultKind::NotLocked:
        return words.notLocked.arg(fault.file.error.text());
    case IssuanceRecordFaultKind::NotOpen:
        return words.notOpen;
    case IssuanceRecordFaultKind::PartialRow:
        return words.partialRow.arg(fileErrorText(fault.file, words.recordFile));
    }
    Q_UNREACHABLE();
}

QString statusFaultText(const IssuanceRecordFault& fault, const RecordFaultWords& words)
{
    if (fault.kind == IssuanceRecordFaultKind::ForeignHeader)
        return words.foreignHeaderSeen;
    return faultText(fault, words);
}

} // namespace

QString issuanceRecordFaultText(const IssuanceRecordFault& fault)
{
    return faultText(fault, toolWords());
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
    return statusFaultText(fault, toolWords());
}

QString recordFaultText(const IssuanceRecordFault& fault)
{
    return faultText(fault, windowWords());
}

QString recordStatusFaultText(const IssuanceRecordFault& fault)
{
    return statusFaultText(fault, windowWords());
}

} // namespace Vorquell
