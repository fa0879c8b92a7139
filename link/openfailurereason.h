#pragma once

#include "link/portdiagnosis.h"

#include <optional>

namespace Vorquell {

class PortMap;

// Why a search over COM1..COM12 found no writer: a port that exists but is refused or held
// counts before the last opening that failed, and that before "nothing answered" or "no port".
PortDiagnosis diagnoseSearchFailure(const QString& programDir, const PortMap& map,
                                    const std::optional<PortOpenFailure>& lastOpenFailure,
                                    const DiagnosisSources& sources = {});

// The reason behind "串口打开失败", for the window's tooltip and the writer's standard error.
// choice 0 is the search, 1..12 the chosen port; probeReply is what the probe got, if the port
// opened.
PortDiagnosis openFailureReason(int choice, const QString& programDir, const PortMap& map,
                                const std::optional<PortOpenFailure>& lastOpenFailure,
                                const QByteArray& probeReply, const DiagnosisSources& sources = {});

// The same for a device given by its path instead of a port number.
PortDiagnosis deviceOpenFailureReason(const QString& path,
                                      const std::optional<PortOpenFailure>& lastOpenFailure,
                                      const QByteArray& probeReply, const DiagnosisSources& sources = {});

} // namespace Vorquell
