// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/portdiagnosis.h"
#include "link/writerconnection.h"

namespace Vorquell {

// Why no writer answered, for the window's tooltip and the writer's standard error.
struct OpenFailureReason
{
    bool search = false;
    // The chosen port's or device's diagnosis; for a search, one for every port it tried that
    // exists, in port order, so each can be read and fixed on its own.
    QList<PortDiagnosis> ports;
    // The most telling cause: a refused or missing port before silence, silence before "no port".
    PortFault fault = PortFault::NoSuchPort;
    EntryPlace place; // a search that found no port at all names where entries go
};

// A search over COM1..COM12. A port that opened and was probed is told by its answer, never as
// held by another program: what holds the other end of a line is the device.
OpenFailureReason diagnoseSearchFailure(const ProgramFolders& folders, const QList<PortAttempt>& attempts,
                                        const DiagnosisSources& sources = {});

// Why the open command found no writer: choice 0 is the search, 1..12 the chosen port.
OpenFailureReason openFailureReason(int choice, const ProgramFolders& folders, const ConnectResult& result,
                                    const DiagnosisSources& sources = {});

// The same for a device given by its path instead of a port number.
OpenFailureReason deviceOpenFailureReason(const QString& path, const ConnectResult& result,
                                          const DiagnosisSources& sources = {});

} // namespace Vorquell
