// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/testing/resourcelimits.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace Vorquell {

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Lets the event loop idle for a moment.
inline void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// From the start of `program which` (firstpaint) to the "painted" line of its first paint.
inline double startToPaint(const QString& program, const QString& which)
{
    QProcess process;
    const auto start = Clock::now();
    process.start(program, {which});
    while (process.waitForReadyRead(10000)) {
        if (process.readAll().contains("painted"))
            break;
    }
    const double ms = msSince(start);
    process.waitForFinished(5000);
    return ms;
}

} // namespace bench

} // namespace Vorquell
