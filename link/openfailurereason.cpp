#include "link/openfailurereason.h"

#include "link/portlisting.h"
#include "link/portmap.h"
#include "protocol/hexcodec.h"
#include "protocol/protocolconstants.h"

#include <QCoreApplication>

namespace Vorquell {

namespace {

PortDiagnosis searched(PortDiagnosis diagnosis)
{
    diagnosis.text =
        QCoreApplication::translate("Vorquell::PortDiagnosis", "自动搜索 COM1–COM12 没有找到读卡器：") +
        diagnosis.text;
    return diagnosis;
}

} // namespace

PortDiagnosis diagnoseSearchFailure(const QString& programDir, const PortMap& map,
                                    const std::optional<PortOpenFailure>& lastOpenFailure,
                                    const DiagnosisSources& sources)
{
    ListingSources listing;
    listing.lockDirs = sources.lockDirs;
    listing.procRoot = sources.procRoot;
    bool anyPresent = false;
    for (const PortListingEntry& port : surveyPorts(programDir, map, {}, listing)) {
        if (port.device.isEmpty())
            continue;
        PortOpenFailure failure{static_cast<quint16>(port.number), port.device, QSerialPort::NoError,
                                QString()};
        if (!port.node.exists) {
            // An entry the operator made that leads nowhere is worth naming; a vanished
            // system port is not.
            if (port.entry.isEmpty())
                continue;
            failure.error = QSerialPort::DeviceNotFoundError;
            return searched(diagnoseOpenFailure(failure, programDir, sources));
        }
        anyPresent = true;
        if (port.node.accessDenied || !port.heldBy.isEmpty()) {
            failure.error = QSerialPort::PermissionError;
            return searched(diagnoseOpenFailure(failure, programDir, sources));
        }
    }
    if (lastOpenFailure) {
        const PortDiagnosis last = diagnoseOpenFailure(*lastOpenFailure, programDir, sources);
        if (last.fault == PortFault::RefusesSettings || last.fault == PortFault::Other)
            return searched(last);
    }
    PortDiagnosis d;
    if (anyPresent) {
        d.fault = PortFault::NoAnswer;
        d.text = QCoreApplication::translate(
                     "Vorquell::PortDiagnosis",
                     "能打开的端口上都没有读卡器应答握手 %1。请检查读卡器的电源和接线（RS-485 A/B）；"
                     "Form_Com_Prg --list-ports 列出各端口。")
                     .arg(BytesToHex(QByteArray(1, static_cast<char>(Protocol::ProbeByte))));
    } else {
        d.fault = PortFault::NoSuchPort;
        d.text =
            QCoreApplication::translate("Vorquell::PortDiagnosis",
                                        "没有可用的串口。请插好串口设备，或在程序目录 %1 下把设备链接为端口："
                                        "ln -s /dev/serial/by-id/<设备名> %1COM1")
                .arg(programDir);
    }
    return searched(d);
}

PortDiagnosis openFailureReason(int choice, const QString& programDir, const PortMap& map,
                                const std::optional<PortOpenFailure>& lastOpenFailure,
                                const QByteArray& probeReply, const DiagnosisSources& sources)
{
    if (choice < 1)
        return diagnoseSearchFailure(programDir, map, lastOpenFailure, sources);
    if (lastOpenFailure && lastOpenFailure->port == choice)
        return diagnoseOpenFailure(*lastOpenFailure, programDir, sources);
    return diagnoseNoAnswer(choice, map.pathFor(choice), probeReply);
}

PortDiagnosis deviceOpenFailureReason(const QString& path,
                                      const std::optional<PortOpenFailure>& lastOpenFailure,
                                      const QByteArray& probeReply, const DiagnosisSources& sources)
{
    if (!lastOpenFailure)
        return diagnoseNoAnswer(0, path, probeReply);
    PortOpenFailure failure = *lastOpenFailure;
    failure.port = 0;
    failure.path = path;
    return diagnoseOpenFailure(failure, QString(), sources);
}

} // namespace Vorquell
