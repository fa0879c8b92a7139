// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recordreasons.h"

#include "tools/words/filewords.h"

#include <QCoreApplication>

namespace Vorquell {

namespace {

// Turns a fault of the issuance record into words that follow the record's path. recordFaultText()
// picks the sentence by the fault's kind and leaves file errors to fileText(), which lends
// fileErrorText() its own phrases for links, folders and special files. recordStatusFaultText()
// changes one case and passes the others on.
QString fileText(const FileError& error)
{
    FileFaultWords words;
    words.symbolicLink = QCoreApplication::translate("Vorquell::RecordReasons", "是符号链接；请给出文件本身");
    words.directory = QCoreApplication::translate("Vorquell::RecordReasons", "是目录；请给出文件");
    words.notRegular = QCoreApplication::translate("Vorquell::RecordReasons", "不是普通文件");
    return fileErrorText(error, words);
}

} // namespace

QString recordFaultText(const IssuanceRecordFault& fault)
{
    switch (fault.kind) {
    case IssuanceRecordFaultKind::File:
        return fileText(fault.file);
    case IssuanceRecordFaultKind::KernelFile:
        return QCoreApplication::translate("Vorquell::RecordReasons",
                                           "位于 /proc 或 /sys，不是能保存记录行的文件");
    case IssuanceRecordFaultKind::ForeignHeader:
        return QCoreApplication::translate("Vorquell::RecordReasons",
                                           "第一行不是发卡记录的表头；请给出新文件或本程序写的记录");
    // Takes the bare system error, since the sentence itself already says that locking failed.
    case IssuanceRecordFaultKind::NotLocked:
        return QCoreApplication::translate("Vorquell::RecordReasons", "无法加锁：%1")
            .arg(fault.file.error.text());
    case IssuanceRecordFaultKind::NotOpen:
        return QCoreApplication::translate("Vorquell::RecordReasons", "尚未打开");
    // Joins two facts: why the write failed, and that part of a row may be left in the file.
    case IssuanceRecordFaultKind::PartialRow:
        return QCoreApplication::translate("Vorquell::RecordReasons", "%1；文件中可能留下不完整的一行")
            .arg(fileText(fault.file));
    }
    // Each kind returns above; without a default, compiler warnings can show a kind that was added
    // but not worded.
    Q_UNREACHABLE();
}

QString recordStatusFaultText(const IssuanceRecordFault& fault)
{
    // Only looked at, not written to: no advice on which file to give.
    if (fault.kind == IssuanceRecordFaultKind::ForeignHeader)
        return QCoreApplication::translate("Vorquell::RecordReasons", "第一行不是发卡记录的表头");
    return recordFaultText(fault);
}

} // namespace Vorquell
