#include "link/openfailurereason.h"

#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"

#include <QCoreApplication>

namespace Vorquell {

namespace {

// Lower is more telling: what the operator can fix comes before silence.
int weight(PortFault fault)
{
    switch (fault) {
    case PortFault::NoAnswer:
        return 2;
    case PortFault::NoSuchPort:
        return 3;
    default:
        return 1;
    }
}

// The attempt ended by an error of its own, not by the line: that error is the reason.
PortDiagnosis attemptError(int port, const QString& path, const QString& error)
{
    PortDiagnosis d;
    d.text = QCoreApplication::translate("Vorquell::PortDiagnosis", "%1：%2")
                 .arg(port > 0 ? QStringLiteral("COM%1").arg(port) : path, error);
    return d;
}

} // namespace

PortDiagnosis diagnoseSearchFailure(const QString& programDir, const QList<PortAttempt>& attempts,
                                    const DiagnosisSources& sources)
{
    QStringList lines;
    PortDiagnosis telling;
    telling.fault = PortFault::NoSuchPort;
    for (const PortAttempt& attempt : attempts) {
        PortDiagnosis d;
        if (!attempt.openFailure) {
            d = diagnoseNoAnswer(attempt.port, attempt.path, attempt.probeReply);
        } else {
            const PortOpenFailure& failure = *attempt.openFailure;
            // Nothing has that number: not worth a line.
            if (failure.path.isEmpty())
                continue;
            d = diagnoseOpenFailure(failure, programDir, sources);
        }
        lines.append(d.text);
        if (weight(d.fault) < weight(telling.fault))
            telling = d;
    }
    if (lines.isEmpty()) {
        telling.text =
            QCoreApplication::translate("Vorquell::PortDiagnosis",
                                        "没有可用的串口。请插好串口设备，或在程序目录 %1 下把设备链接为端口："
                                        "ln -s /dev/serial/by-id/<设备名> %1COM1")
                .arg(programDir);
        lines.append(telling.text);
    }
    // One line a port, so each can be read and fixed on its own.
    telling.text =
        QCoreApplication::translate("Vorquell::PortDiagnosis", "自动搜索 COM1–COM12 没有找到读卡器：") +
        (lines.size() == 1 ? lines.first() : QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    return telling;
}

PortDiagnosis openFailureReason(int choice, const QString& programDir, const ConnectResult& result,
                                const DiagnosisSources& sources)
{
    if (choice < 1)
        return diagnoseSearchFailure(programDir, result.attempts, sources);
    const PortAttempt attempt = result.attempts.value(0, PortAttempt{choice, {}, {}, {}});
    if (!result.error.isEmpty())
        return attemptError(choice, attempt.path, result.error);
    if (attempt.openFailure)
        return diagnoseOpenFailure(*attempt.openFailure, programDir, sources);
    return diagnoseNoAnswer(choice, attempt.path, attempt.probeReply);
}

PortDiagnosis deviceOpenFailureReason(const QString& path, const ConnectResult& result,
                                      const DiagnosisSources& sources)
{
    if (!result.error.isEmpty())
        return attemptError(0, path, result.error);
    const PortAttempt attempt = result.attempts.value(0);
    if (!attempt.openFailure)
        return diagnoseNoAnswer(0, path, attempt.probeReply);
    PortOpenFailure failure = *attempt.openFailure;
    failure.port = 0;
    failure.path = path;
    return diagnoseOpenFailure(failure, QString(), sources);
}

} // namespace Vorquell
