// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/pseudoterminal.h"
#include "tools/simulatedwriter.h"

#include <QString>
#include <memory>

namespace Vorquell {

// The simulated card writer in this process, on the device end of a fresh pseudo-terminal whose
// serial end the window opens. Unplugging closes both ends: the serial end's node goes away as
// an unplugged adapter's does.
class SimulatedLine
{
public:
    explicit SimulatedLine(const WriterBehaviour& behaviour = {});
    ~SimulatedLine();
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    bool isValid() const { return m_line.isValid(); }
    QString serialEnd() const { return m_line.serialEnd(); }
    SimulatedWriter& writer() { return *m_writer; }

    void unplug();

private:
    PseudoTerminal m_line;
    std::unique_ptr<SimulatedWriter> m_writer;
};

} // namespace Vorquell
