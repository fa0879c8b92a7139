// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/protocolconstants.h"

#include <QByteArray>
#include <QString>

namespace Vorquell {

namespace RecordOffset = Protocol::RecordOffset;
namespace RecordValue = Protocol::RecordValue;

// The record bytes no log, record or output may show: the card key and the configuration password.
bool isSecretRecordByte(int offset);

// The record's hex text without blanks, the digits of its secret bytes replaced by '*': the
// form in which a record may be shown or kept.
QString maskedRecordText(const QByteArray& record);

} // namespace Vorquell
