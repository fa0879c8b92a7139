#pragma once

#include "protocol/cardconfiguration.h"

#include <QString>

namespace Vorquell {

// The operator's words for a configuration that makes no record.
QString rejectionText(ConfigRejection rejection);

} // namespace Vorquell
