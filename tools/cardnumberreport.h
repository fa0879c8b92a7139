// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/readerconfig.h"

#include <QByteArray>
#include <QStringList>

namespace Vorquell {

// For a person: the configuration, the bytes taken, a warning when cards share a number, and
// the output under both byte orders side by side, the configured one marked.
QStringList cardNumberReport(const ReaderConfig& config, const QByteArray& taken);

// For a script: one compact JSON object for the configured byte order.
QByteArray cardNumberJson(const ReaderOutput& output);

} // namespace Vorquell
