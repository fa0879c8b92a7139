// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/openfailurereason.h"

namespace Vorquell {

namespace {

// Lower is more telling: what the operator can fix comes before silence.
int weight(PortFault fault)
{
    switch (fault) {
    case PortFault::DanglingEntry:
    case PortFault::DeviceMissing:
    case PortFault::NoPermission:
    case PortFault::LockedByProcess:
    case PortFault::StaleLock:
    case PortFault::LineLost:
    case PortFault::HeldByProcess:
    case PortFault::Busy:
    case PortFault::RefusesSettings:
    case PortFault::NotADevice:
    case PortFault::AttemptFailed:
    case PortFault::Other:
        return 1;
    case PortFault::NoAnswer:
        return 2;
    case PortFault::NoSuchPort:
        return 3;
    }
    Q_UNREACHABLE();
}

OpenFailureReason oneReason(const PortDiagnosis& diagnosis)
{
    OpenFailureReason reason;
    reason.ports = {diagnosis};
    reason.fault = diagnosis.fault;
    return reason;
}

// The attempt ended by an error of its own, not by the line: that error is the reason.
OpenFailureReason attemptFailed(int port, const QString& path, const LinkProblem& error)
{
    PortDiagnosis d;
    d.fault = PortFault::AttemptFailed;
    d.port = port;
    d.path = path;
    d.problem = error;
    return oneReason(d);
}

} // namespace

OpenFailureReason diagnoseSearchFailure(const ProgramFolders& folders, const QList<PortAttempt>& attempts,
                                        const DiagnosisSources& sources)
{
    OpenFailureReason reason;
    reason.search = true;
    reason.place = EntryPlace::of(folders);
    for (const PortAttempt& attempt : attempts) {
        PortDiagnosis d;
        if (!attempt.openFailure) {
            d = diagnoseNoAnswer(attempt.port, attempt.path, attempt.probeReply, attempt.lineLost);
        } else {
            // Nothing has that number: not worth a line.
            if (attempt.openFailure->path.isEmpty())
                continue;
            d = diagnoseOpenFailure(*attempt.openFailure, folders, sources);
        }
        if (weight(d.fault) < weight(reason.fault))
            reason.fault = d.fault;
        reason.ports.append(d);
    }
    return reason;
}

OpenFailureReason openFailureReason(int choice, const ProgramFolders& folders, const ConnectResult& result,
                                    const DiagnosisSources& sources)
{
    if (choice < 1)
        return diagnoseSearchFailure(folders, result.attempts, sources);
    const PortAttempt attempt = result.attempts.value(0, PortAttempt{choice, {}, {}, {}});
    if (result.error)
        return attemptFailed(choice, attempt.path, *result.error);
    if (attempt.openFailure)
        return oneReason(diagnoseOpenFailure(*attempt.openFailure, folders, sources));
    return oneReason(diagnoseNoAnswer(choice, attempt.path, attempt.probeReply, attempt.lineLost));
}

OpenFailureReason deviceOpenFailureReason(const QString& path, const ConnectResult& result,
                                          const DiagnosisSources& sources)
{
    if (result.error)
        return attemptFailed(0, path, *result.error);
    const PortAttempt attempt = result.attempts.value(0);
    if (!attempt.openFailure)
        return oneReason(diagnoseNoAnswer(0, path, attempt.probeReply, attempt.lineLost));
    PortOpenFailure failure = *attempt.openFailure;
    failure.port = 0;
    failure.path = path;
    return oneReason(diagnoseOpenFailure(failure, {}, sources));
}

} // namespace Vorquell
