// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/configdecoder.h"
#include "protocol/framereader.h"
#include "protocol/hexcodec.h"

#include <QList>
#include <QString>

// The words for what the protocol refuses in hex text, frames and logged configurations.
namespace Vorquell {

QString hexFaultText(const HexFault& fault);

QString frameFaultText(const FrameFault& fault);

// Every fault of a frame, in frame order, one after the other.
QString frameFaultsText(const QList<FrameFault>& faults);

QString configTextFaultText(const ConfigTextFault& fault);

} // namespace Vorquell
