// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/outcomewords.h"

#include <QCoreApplication>

namespace Vorquell {

// Gives each card outcome its message, once for the window and once for the headless writer. The
// second function reuses the first for all outcomes but one.
QString outcomeMessage(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Written:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "生成母卡执行成功");
    // The trailing "error" is what tells this outcome from the plain failures below.
    case CardOutcome::UnknownResult:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "生成母卡执行失败error");
    case CardOutcome::WriteFailed:
    case CardOutcome::ProbeFailed:
    case CardOutcome::NoStartByte:
    case CardOutcome::NoResult:
    case CardOutcome::PortLost:
        return QCoreApplication::translate("Vorquell::WriteOutcome", "生成母卡执行失败");
    case CardOutcome::Interrupted:
        return QCoreApplication::translate("Vorquell::WriteOutcome",
                                           "结果未知：写卡时程序中断，请检查这张卡");
    }
    Q_UNREACHABLE();
}

QString portLostAfterFrameMessage()
{
    return QCoreApplication::translate("Vorquell::WriteOutcome", "结果未知：写卡时串口断开，请检查这张卡");
}

QString portLostAfterFramePanel()
{
    return QCoreApplication::translate("Vorquell::WriteOutcome", "结果未知，请检查这张卡");
}

QString outcomeLine(CardOutcome outcome)
{
    switch (outcome) {
    // The window's message calls this a failure; here the operator learns that the card may be
    // written after all.
    case CardOutcome::NoResult:
        return QStringLiteral("结果未知，卡可能已写入");
    // Listed one by one so that a new outcome draws a compiler warning instead of silently taking
    // the window's words.
    case CardOutcome::Written:
    case CardOutcome::WriteFailed:
    case CardOutcome::UnknownResult:
    case CardOutcome::ProbeFailed:
    case CardOutcome::NoStartByte:
    case CardOutcome::PortLost:
    case CardOutcome::Interrupted:
        return outcomeMessage(outcome);
    }
    Q_UNREACHABLE();
}

QString outcomeLabel(CardOutcome outcome)
{
    // In the record dialog's context, where their translations have always been.
    switch (outcome) {
    case CardOutcome::Written:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "已写入");
    case CardOutcome::WriteFailed:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "写入失败");
    case CardOutcome::UnknownResult:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "结果未知");
    case CardOutcome::ProbeFailed:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "读写器未应答");
    case CardOutcome::NoStartByte:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "无起始字节");
    case CardOutcome::NoResult:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "无写卡结果");
    case CardOutcome::PortLost:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "串口断开");
    case CardOutcome::Interrupted:
        return QCoreApplication::translate("Vorquell::IssuedRecordDialog", "程序中断");
    }
    Q_UNREACHABLE();
}

} // namespace Vorquell
