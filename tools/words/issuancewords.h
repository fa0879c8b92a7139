// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/issuancerecord.h"

#include <QString>

namespace Vorquell {

// Why the issuance record cannot be used or take a row, as the front ends say it after its path.
QString issuanceRecordFaultText(const IssuanceRecordFault& fault);

// Why the record's rows could not be counted, for a person looking at it.
QString issuanceStatusFaultText(const IssuanceRecordFault& fault);

} // namespace Vorquell
