// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>

namespace Vorquell {

// One direction of an 8N1 serial line at a given speed: every byte takes ten bit times, and a
// byte cannot start before the one before it is through. Speed 0 is a line without pace.
class LinePace
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LinePace(int baud = 0) : m_baud(baud) {}

    int baud() const { return m_baud; }
    bool paced() const { return m_baud > 0; }

    // How long `bytes` bytes take on the wire.
    Clock::duration wireTime(int bytes) const
    {
        if (!paced())
            return Clock::duration::zero();
        return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL) *
                                                           bytes / m_baud);
    }

    // When a byte handed to the line at `now` has arrived at the other end, its stop bit included.
    Clock::time_point arrival(Clock::time_point now)
    {
        if (!paced())
            return now;
        m_free = std::max(now, m_free) + wireTime(1);
        return m_free;
    }

private:
    int m_baud;
    Clock::time_point m_free{};
};

} // namespace Vorquell
