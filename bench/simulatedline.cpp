#include "simulatedline.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace Vorquell {

SimulatedLine::SimulatedLine(const WriterBehaviour& behaviour)
{
    // Raw from the start: a cooked pty would alter bytes written before the window opens it.
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_serialEnd = QString::fromLocal8Bit(name);
    m_writer = std::make_unique<SimulatedWriter>(m_master, behaviour);
}

SimulatedLine::~SimulatedLine()
{
    unplug();
}

void SimulatedLine::unplug()
{
    m_writer.reset();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_master = m_slave = -1;
}

} // namespace Vorquell
