// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the protocol's faults read when a comparison of them fails: the kind's number and the facts.
#include "protocol/configdecoder.h"
#include "protocol/framereader.h"
#include "protocol/hexcodec.h"
#include "protocol/readerconfig.h"

#include <QDebug>
#include <optional>

namespace Vorquell {

// Lets QDebug print fault values on one line: the overloads for plain faults write the type's
// name, the kind as a number and the facts, and the one for an optional passes a present fault on
// to them.
inline QDebug operator<<(QDebug debug, const HexFault& f)
{
    // Restores the caller's spacing on return; nospace() would otherwise stay in force for
    // whatever is streamed next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "HexFault(" << int(f.kind) << ", " << f.piece << ')';
    return debug;
}

inline QDebug operator<<(QDebug debug, const FrameFault& f)
{
    QDebugStateSaver saver(debug);
    // The kind is written before the switch to hex and so stays decimal, unlike the two values
    // after it.
    debug.nospace() << "FrameFault(" << int(f.kind) << ", seen " << Qt::hex << f.seen << ", expected "
                    << f.expected << ')';
    return debug;
}

inline QDebug operator<<(QDebug debug, const ConfigTextFault& f)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ConfigTextFault(" << int(f.kind) << ", " << f.hex << ", " << f.value << ')';
    return debug;
}

inline QDebug operator<<(QDebug debug, const ReaderConfigFault& f)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ReaderConfigFault(" << int(f.kind) << ", value " << f.value << ", bytes "
                    << f.firstByte << " to " << f.lastByte << ')';
    return debug;
}

inline QDebug operator<<(QDebug debug, const std::optional<ReaderConfigFault>& f)
{
    if (!f)
        return debug << "no fault";
    return debug << *f;
}

} // namespace Vorquell
