#pragma once

#include "link/portdiagnosis.h"
#include "link/writerconnection.h"

namespace Vorquell {

// Why a search over COM1..COM12 found no writer: one line for every port it tried that exists,
// in port order. A port that opened and was probed is told by its answer, never as held by
// another program: what holds the other end of a line is the device. The diagnosis's fault is
// the most telling of them: a refused or missing port before silence, silence before "no port".
PortDiagnosis diagnoseSearchFailure(const QString& programDir, const QList<PortAttempt>& attempts,
                                    const DiagnosisSources& sources = {});

// The reason behind "串口打开失败", for the window's tooltip and the writer's standard error.
// choice 0 is the search, 1..12 the chosen port.
PortDiagnosis openFailureReason(int choice, const QString& programDir, const ConnectResult& result,
                                const DiagnosisSources& sources = {});

// The same for a device given by its path instead of a port number.
PortDiagnosis deviceOpenFailureReason(const QString& path, const ConnectResult& result,
                                      const DiagnosisSources& sources = {});

} // namespace Vorquell
