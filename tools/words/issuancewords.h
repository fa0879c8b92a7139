// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mastercard/issuancerecord.h"

#include <QString>

namespace Vorquell {

// Why the issuance record cannot be used or take a row, as the front ends say it after its path.
QString issuanceRecordFaultText(const IssuanceRecordFault& fault);

// "PATH: why", naming the file at fault, the record or one of its journals, and before it the card
// whose row it was when a row's sync failed.
QString issuanceFaultLine(const QString& record, const IssuanceRecordFault& fault);

// Why the record's rows could not be counted, for a person looking at it.
QString issuanceStatusFaultText(const IssuanceRecordFault& fault);

// The same two in the window's language, as its boxes and its record dialog say them.
QString recordFaultText(const IssuanceRecordFault& fault);
QString recordStatusFaultText(const IssuanceRecordFault& fault);

} // namespace Vorquell
