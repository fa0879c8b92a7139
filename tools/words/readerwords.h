// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/readerconfig.h"
#include "protocol/readeroutput.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

// Why no reader output is known, or why the card data given yields none.
QString readerConfigFaultText(const ReaderConfigFault& fault);

// One line: the format and what it sends, for event logs.
QString readerOutputSummary(const ReaderOutput& output);

// One line for an event log: what a reader configured by the record sends for the serial
// number, or why that cannot be said.
QString serialNumberOutputLine(const QByteArray& record, const QByteArray& serialNumber);

} // namespace Vorquell
