// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/issuancerecord.h"

#include <QString>

namespace Vorquell {

// Why the issuance record cannot be used or take a row, in the window's language, after the
// record's path. The tools say the same in their own words (tools/words/issuancewords).
QString recordFaultText(const IssuanceRecordFault& fault);

// Why the record's rows could not be counted, for the record dialog.
QString recordStatusFaultText(const IssuanceRecordFault& fault);

} // namespace Vorquell
