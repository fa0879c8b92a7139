// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/fileaccess.h"

#include <QString>

namespace Vorquell {

// What went wrong on the serial line or in the exchange log.
enum class LinkFault
{
    BufferSettings, // the port's buffer sizes contradict each other; nothing was opened
    NoSuchPort,     // nothing has the port's number
    OpenRefused,    // the system would not open the device; portError says why
    NotOpen,        // a send or a read on a closed port
    SendBufferFull, // the bytes do not fit what is left of the send buffer
    SendFailed,     // portError says why
    ReceiveShort,   // fewer bytes waiting than were taken
    HungUp,         // the device hung up or was unplugged
    DeviceError,    // the device failed; portError says how
    LogNotWritten,  // the exchange log's file (path) could not be written; fileError says why
};

struct BufferSizes
{
    int resume = 0;
    int full = 0;
    int in = 0;
};

// The fault with its facts; the front ends word it for the operator.
struct LinkProblem
{
    explicit LinkProblem(LinkFault fault) : fault(fault) {}

    LinkFault fault;
    quint16 port = 0;
    QString path;        // the device, or the log's file
    QString portError;   // the serial port's own text for its error
    FileError fileError; // LogNotWritten
    qint64 wanted = 0;   // ReceiveShort: the bytes taken
    qint64 waiting = 0;  // ReceiveShort: the bytes there were
    BufferSizes buffers; // BufferSettings
};

} // namespace Vorquell
