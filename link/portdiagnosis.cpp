#include "link/portdiagnosis.h"

#include "system/fileaccess.h"

#include <QFileInfo>
#include <cerrno>

namespace Vorquell {

namespace {

PortDiagnosis diagnosisOf(PortFault fault, const PortOpenFailure& failure)
{
    PortDiagnosis d;
    d.fault = fault;
    d.port = failure.port;
    d.path = failure.path;
    d.errorString = failure.errorString;
    return d;
}

PortDiagnosis permissionOrBusy(const PortOpenFailure& failure, const DiagnosisSources& sources)
{
    PortDiagnosis d = diagnosisOf(PortFault::Busy, failure);
    d.node = inspectDeviceNode(failure.path);
    // QSerialPort reports both a refused access and a lock held elsewhere as PermissionError.
    if (d.node.accessDenied) {
        d.fault = PortFault::NoPermission;
        return d;
    }
    if (const std::optional<PortLock> lock = portLock(failure.path, sources.lockDirs, sources.procRoot)) {
        d.fault = PortFault::LockedByProcess;
        d.holders = {lock->process};
        d.lockFile = lock->file;
        return d;
    }
    d.holders = OpenDeviceTable::scan(sources.procRoot).holders(failure.path);
    if (!d.holders.isEmpty())
        d.fault = PortFault::HeldByProcess;
    return d;
}

PortDiagnosis notFound(const PortOpenFailure& failure, const QString& programDir)
{
    const int n = failure.port;
    if (n > 0 && failure.path.isEmpty()) {
        PortDiagnosis d = diagnosisOf(PortFault::NoSuchPort, failure);
        d.programDir = programDir;
        d.entry = programDir + QStringLiteral("COM%1").arg(n);
        return d;
    }
    const QFileInfo entryInfo(failure.entry);
    if (n > 0 && entryInfo.isSymLink() && !entryInfo.exists()) {
        PortDiagnosis d = diagnosisOf(PortFault::DanglingEntry, failure);
        d.entry = failure.entry;
        d.path = entryInfo.symLinkTarget();
        return d;
    }
    PortDiagnosis d = diagnosisOf(PortFault::DeviceMissing, failure);
    d.node = inspectDeviceNode(failure.path);
    if (d.node.exists)
        d.fault = PortFault::Other;
    return d;
}

} // namespace

PortDiagnosis diagnoseOpenFailure(const PortOpenFailure& failure, const QString& programDir,
                                  const DiagnosisSources& sources)
{
    if (failure.error == QSerialPort::DeviceNotFoundError)
        return notFound(failure, programDir);
    if (failure.path.isEmpty()) {
        PortDiagnosis d = diagnosisOf(PortFault::Other, failure);
        d.problem = failure.refusal;
        return d;
    }
    if (failure.error == QSerialPort::PermissionError)
        return permissionOrBusy(failure, sources);

    PortDiagnosis d = diagnosisOf(PortFault::Other, failure);
    d.node = inspectDeviceNode(failure.path);
    if (d.node.exists && !d.node.terminal && d.node.kind != NodeKind::CharacterDevice) {
        // A folder or a file stands where the device should: the entry is what to point anew.
        d.fault = PortFault::NotADevice;
        if (failure.port > 0)
            d.entry = failure.entry.isEmpty() ? programDir + QStringLiteral("COM%1").arg(failure.port)
                                              : failure.entry;
        return d;
    }
    if (failure.error == QSerialPort::UnsupportedOperationError)
        d.fault = PortFault::RefusesSettings;
    return d;
}

std::optional<PortDiagnosis> diagnoseListedPort(const PortListingEntry& port, const QString& programDir,
                                                const DiagnosisSources& sources)
{
    PortOpenFailure failure;
    failure.port = static_cast<quint16>(port.number);
    failure.path = port.device;
    failure.entry = port.entry;
    // The error the opening would meet, from what the listing saw at the path.
    if (port.device.isEmpty() || !port.node.exists) {
        failure.error = QSerialPort::DeviceNotFoundError;
        failure.errorString = systemErrorText(ENOENT);
    } else if (!port.node.terminal) {
        failure.error = QSerialPort::UnsupportedOperationError;
        failure.errorString = systemErrorText(ENOTTY);
    } else if (port.node.accessDenied || !port.heldBy.isEmpty()) {
        failure.error = QSerialPort::PermissionError;
        failure.errorString = systemErrorText(port.node.accessDenied ? EACCES : EBUSY);
    } else {
        return std::nullopt;
    }
    return diagnoseOpenFailure(failure, programDir, sources);
}

PortDiagnosis diagnoseNoAnswer(int portNumber, const QString& path, const QByteArray& reply)
{
    PortDiagnosis d;
    d.fault = PortFault::NoAnswer;
    d.port = portNumber;
    d.path = path;
    d.reply = reply;
    return d;
}

} // namespace Vorquell
