// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"

#include <QString>

namespace Vorquell {

// A port's cause in plain words with its fix, on one line.
QString portDiagnosisText(const PortDiagnosis& diagnosis);

// Why no writer answered: the chosen port's line, or the search's heading and one line for
// every port it tried.
QString openFailureText(const OpenFailureReason& reason);

} // namespace Vorquell
