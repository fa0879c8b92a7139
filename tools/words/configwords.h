// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardconfiguration.h"

#include <QString>

namespace Vorquell {

// "Wiegand 26 (韦根26)": the format as the tools print it, the window's word in brackets.
QString formatLabel(const OutputFormat& format);
// "Wiegand 26": the format without the window's word.
QString plainFormatLabel(const OutputFormat& format);

// "low byte first (低字节在前)"
QString byteOrderLabel(ByteOrder order);

// The operator's words for a configuration that makes no record.
QString rejectionText(ConfigRejection rejection);

// Why no configuration makes a record: "block 12 is not in sector 0 (blocks 0..3)".
QString recordFaultText(const RecordDecodeFault& fault);

} // namespace Vorquell
