#pragma once

#include "protocol/cardconfiguration.h"

#include <QString>

namespace Vorquell {

// The operator's words for a configuration that makes no record.
QString rejectionText(ConfigRejection rejection);

// Why no configuration makes a record: "block 12 is not in sector 0 (blocks 0..3)".
QString recordFaultText(const RecordDecodeFault& fault);

} // namespace Vorquell
