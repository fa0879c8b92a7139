// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"

#include <QString>

namespace Vorquell {

// The remedies a person can carry out on a system: COMn entries, device groups, lock files and
// services where ports are device files; Device Manager, the driver and the program holding the
// port where the system numbers its ports itself.
enum class PortRemedies
{
    DeviceFiles,
    DeviceManager
};

// This system's.
PortRemedies systemPortRemedies();

// A port's cause in plain words with its fix, on one line.
QString portDiagnosisText(const PortDiagnosis& diagnosis, PortRemedies remedies = systemPortRemedies());

// A port that opened although other programs hold it too: who they are and what to do.
QString sharedPortText(int port, const QString& path, const QList<ProcessInfo>& holders);

// Why no writer answered: the chosen port's line, or the search's heading and one line for
// every port it tried.
QString openFailureText(const OpenFailureReason& reason, PortRemedies remedies = systemPortRemedies());

} // namespace Vorquell
