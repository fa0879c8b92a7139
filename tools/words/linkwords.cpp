// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/linkwords.h"

#include "link/apdcomport.h"
#include "tools/words/filewords.h"

#include <QCoreApplication>

namespace Vorquell {

namespace {

// Words serial-line and exchange-log problems, in Chinese for the operator and in English for
// command-line output. Both log variants take their reason from fileErrorText and differ in the
// phrases they pass in. The port-loss function builds on the general one, and also logs the text
// it returns.
QString logFailure(const FileError& error)
{
    FileFaultWords words;
    words.symbolicLink = QCoreApplication::translate("Vorquell::ExchangeLog", "这是一个符号链接");
    words.directory = QCoreApplication::translate("Vorquell::ExchangeLog", "这是一个目录");
    words.notRegular = QCoreApplication::translate("Vorquell::ExchangeLog", "这不是普通文件");
    return fileErrorText(error, words);
}

} // namespace

QString linkProblemText(const LinkProblem& p)
{
    // The fault decides which fields of the problem are read, so whoever builds a LinkProblem must
    // fill those its case uses, such as wanted and waiting for ReceiveShort.
    switch (p.fault) {
    case LinkFault::BufferSettings:
        return QCoreApplication::translate("Vorquell::TApdComPort",
                                           "串口缓冲区设置无效：BufferResume %1，BufferFull %2，InSize %3")
            .arg(p.buffers.resume)
            .arg(p.buffers.full)
            .arg(p.buffers.in);
    case LinkFault::NoSuchPort:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口COM%1不存在").arg(p.port);
    case LinkFault::OpenRefused:
        // Path and error go in with one call, so a "%3" inside the path stays as it is; in chained
        // calls the error text would replace it.
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口COM%1（%2）打开失败：%3")
            .arg(p.port)
            .arg(p.path, p.portError);
    case LinkFault::NotOpen:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口未打开");
    case LinkFault::SendBufferFull:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口发送缓冲区已满");
    case LinkFault::SendFailed:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口COM%1发送失败：%2")
            .arg(p.port)
            .arg(p.portError);
    case LinkFault::ReceiveShort:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口待取的接收字节不足：需要%1，只有%2")
            .arg(p.wanted)
            .arg(p.waiting);
    case LinkFault::HungUp:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口COM%1（%2）已断开：设备已挂断或拔出")
            .arg(p.port)
            .arg(p.path);
    case LinkFault::DeviceError:
        return QCoreApplication::translate("Vorquell::TApdComPort", "串口COM%1（%2）出错：%3")
            .arg(p.port)
            .arg(p.path, p.portError);
    case LinkFault::LogNotWritten:
        // For this fault, path is the log file and the reason comes from fileError, not from
        // portError.
        return QCoreApplication::translate("Vorquell::ExchangeLog", "无法写入日志文件 \"%1\"：%2")
            .arg(p.path, logFailure(p.fileError));
    }
    Q_UNREACHABLE();
}

QString logNotWrittenText(const LinkProblem& problem)
{
    FileFaultWords words;
    words.symbolicLink = QStringLiteral("it is a symbolic link");
    words.directory = QStringLiteral("it is a directory");
    words.notRegular = QStringLiteral("it is not a regular file");
    return QStringLiteral("cannot write the log file \"%1\": %2")
        .arg(problem.path, fileErrorText(problem.fileError, words));
}

QString portLossText(const LinkProblem& loss)
{
    return QCoreApplication::translate("Vorquell::TApdComPort",
                                       "%1。请检查读卡器的连接和电源，然后按“打开端口”重新连接。")
        .arg(linkProblemText(loss));
}

QString reportPortLoss(const LinkProblem& loss)
{
    // Built before the logging macro, which skips its operands when the category is switched off;
    // the caller needs the text either way.
    const QString reason = linkProblemText(loss);
    // noquote keeps the text free of added quotation marks and escapes.
    qCWarning(lcPort).noquote() << "port closed after a device error:" << reason;
    return reason;
}

} // namespace Vorquell
