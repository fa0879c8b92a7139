// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/outputformat.h"

#include <QString>

namespace Vorquell {

// The window's item for an output format, in the window's language: the preview names a format
// as the window's group does.
QString formatItemText(OutputFormatId id);

} // namespace Vorquell
