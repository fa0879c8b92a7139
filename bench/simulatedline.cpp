// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/simulatedline.h"

namespace Vorquell {

// The writer exists only when the pseudo-terminal is valid, and is destroyed before the terminal
// whose device end it uses.
SimulatedLine::SimulatedLine(const WriterBehaviour& behaviour)
{
    if (m_line.isValid())
        m_writer = std::make_unique<SimulatedWriter>(m_line.deviceEnd(), behaviour);
}

SimulatedLine::~SimulatedLine()
{
    unplug();
}

void SimulatedLine::unplug()
{
    m_writer.reset();
    m_line.close();
}

} // namespace Vorquell
