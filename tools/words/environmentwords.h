// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/userfolders.h"

#include <QString>

namespace Vorquell {

// Why the environment gave no per-user folder, naming the variable.
QString userFolderFaultText(const UserFolderFault& fault);

// The first argument the file-name encoding cannot read back as it was, worded; empty when
// every one can. A name that does not survive would name, or make, another file.
QString argumentsNotTextFault(int argc, const char* const argv[]);

} // namespace Vorquell
