// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portdiagnosis.h"

#include "system/fileaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Vorquell {

namespace {

QString entryName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

// An entry in a folder this user cannot change (root's system-wide one) is outdone by a new one
// in the user's own folder, which is read first.
EntryFix fixFor(const QString& entry, const ProgramFolders& folders)
{
    const QFileInfo info(entry);
    const QString folder = QDir::cleanPath(info.absolutePath()) + QLatin1Char('/');
    if (folder != folders.program && folder != folders.user.config)
        return EntryFix::Make;
    if (info.isSymLink())
        return EntryFix::Repoint;
    return info.isDir() ? EntryFix::MoveFolderAside : EntryFix::RemoveFile;
}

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
    // A device that is no serial line cannot be the writer's, whoever holds it: its lock is one
    // that another program trying it took for a moment.
    if (d.node.kind == NodeKind::CharacterDevice && !d.node.terminal) {
        d.fault = PortFault::RefusesSettings;
        return d;
    }
    if (const std::optional<PortLock> lock = portLock(failure.path, sources.lockDirs, sources.procRoot)) {
        d.lockFile = lock->file;
        if (lock->stale()) {
            d.fault = PortFault::StaleLock;
            d.staleLock = lock;
            return d;
        }
        d.fault = PortFault::LockedByProcess;
        d.holders = {lock->process};
        return d;
    }
    d.holders = OpenDeviceTable::scan(sources.procRoot).holders(failure.path);
    if (!d.holders.isEmpty())
        d.fault = PortFault::HeldByProcess;
    return d;
}

PortDiagnosis notFound(const PortOpenFailure& failure, const ProgramFolders& folders)
{
    const int n = failure.port;
    // An empty path means that nothing has the number, so the remedy is a new entry: for port 3,
    // COM3 in the folder where this user makes entries.
    if (n > 0 && failure.path.isEmpty()) {
        PortDiagnosis d = diagnosisOf(PortFault::NoSuchPort, failure);
        d.place = EntryPlace::of(folders);
        d.entry = d.place.folder + entryName(n);
        d.fix = EntryFix::Make;
        return d;
    }
    const QFileInfo entryInfo(failure.entry);
    // exists() follows the link while isSymLink() looks at the link itself, so both together pick
    // out a link whose target is gone.
    if (n > 0 && entryInfo.isSymLink() && !entryInfo.exists()) {
        PortDiagnosis d = diagnosisOf(PortFault::DanglingEntry, failure);
        d.entry = failure.entry;
        d.path = entryInfo.symLinkTarget();
        d.fix = fixFor(d.entry, folders);
        d.place = EntryPlace::of(folders);
        return d;
    }
    PortDiagnosis d = diagnosisOf(PortFault::DeviceMissing, failure);
    d.node = inspectDeviceNode(failure.path);
    // The opening found no device but one is there now, so calling it missing would be false; the
    // port's own error text stays as the reason.
    if (d.node.exists)
        d.fault = PortFault::Other;
    return d;
}

} // namespace

EntryPlace EntryPlace::of(const ProgramFolders& folders)
{
    EntryPlace place;
    place.folder = folders.entryFolder();
    place.programFolder = !folders.program.isEmpty();
    place.missing = !QFileInfo(place.folder).isDir();
    return place;
}

PortDiagnosis diagnoseOpenFailure(const PortOpenFailure& failure, const ProgramFolders& folders,
                                  const DiagnosisSources& sources)
{
    // This comes before the test for an empty path, because notFound() reads an empty path with a
    // number as NoSuchPort, not as a refusal.
    if (failure.error == QSerialPort::DeviceNotFoundError)
        return notFound(failure, folders);
    // Without a path there is no node, lock or holder to look up, so the refusal, if one was
    // given, is the whole explanation.
    if (failure.path.isEmpty()) {
        PortDiagnosis d = diagnosisOf(PortFault::Other, failure);
        d.problem = failure.refusal;
        return d;
    }
    if (failure.error == QSerialPort::PermissionError)
        return permissionOrBusy(failure, sources);

    PortDiagnosis d = diagnosisOf(PortFault::Other, failure);
    d.node = inspectDeviceNode(failure.path);
    // A character device that is no terminal, such as /dev/null, is let through and can still end
    // as RefusesSettings below.
    if (d.node.exists && !d.node.terminal && d.node.kind != NodeKind::CharacterDevice) {
        // A folder or a file stands where the device should: the entry is what to point anew.
        d.fault = PortFault::NotADevice;
        if (failure.port > 0) {
            d.place = EntryPlace::of(folders);
            // A port without an entry got its device from the system's numbering, so the remedy is
            // a new COMn entry, which pathFor() prefers to the system's list.
            d.entry = failure.entry.isEmpty() ? d.place.folder + entryName(failure.port) : failure.entry;
            d.fix = failure.entry.isEmpty() ? EntryFix::Make : fixFor(failure.entry, folders);
        }
        return d;
    }
    if (failure.error == QSerialPort::UnsupportedOperationError)
        d.fault = PortFault::RefusesSettings;
    return d;
}

std::optional<PortDiagnosis> diagnoseListedPort(const PortListingEntry& port, const ProgramFolders& folders,
                                                const DiagnosisSources& sources)
{
    PortOpenFailure failure;
    failure.port = static_cast<quint16>(port.number);
    failure.path = port.device;
    failure.entry = port.entry;
    // The error the opening would meet, from what the listing saw at the path.
    if (port.device.isEmpty() || !port.node.exists) {
        failure.error = QSerialPort::DeviceNotFoundError;
        failure.errorString = commonSystemError(CommonError::NotFound).text();
    } else if (!port.node.terminal) {
        failure.error = QSerialPort::UnsupportedOperationError;
        failure.errorString = commonSystemError(CommonError::NotATerminal).text();
    } else if (port.heldBy.isEmpty() && !port.node.accessDenied && port.staleLock &&
               !port.staleLock->removable) {
        // The opening would refuse the port for the lock the listing found, as it found it.
        PortDiagnosis d = diagnosisOf(PortFault::StaleLock, failure);
        d.node = port.node;
        d.lockFile = port.staleLock->file;
        d.staleLock = port.staleLock;
        return d;
    } else if (port.node.accessDenied || !port.heldBy.isEmpty()) {
        failure.error = QSerialPort::PermissionError;
        failure.errorString =
            commonSystemError(port.node.accessDenied ? CommonError::AccessDenied : CommonError::Busy).text();
    } else {
        return std::nullopt;
    }
    return diagnoseOpenFailure(failure, folders, sources);
}

PortDiagnosis diagnoseNoAnswer(int portNumber, const QString& path, const QByteArray& reply, bool lineLost)
{
    PortDiagnosis d;
    d.fault = lineLost ? PortFault::LineLost : PortFault::NoAnswer;
    d.port = portNumber;
    d.path = path;
    d.reply = reply;
    return d;
}

QList<ProcessInfo> otherHolders(const QString& devicePath, const QString& procRoot)
{
    if (!systemNamesPortHolders())
        return {};
    QList<ProcessInfo> holders = OpenDeviceTable::scan(procRoot).holders(devicePath);
    holders.removeAll(ProcessInfo{QCoreApplication::applicationPid(), {}});
    return holders;
}

} // namespace Vorquell
