// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/portsurvey.h"
#include "link/userfolders.h"

#include <QList>
#include <QString>

class QTextStream;

namespace Vorquell {

// A node's kind as the listing names it: "character device", "directory", …; empty for none.
QString nodeKindName(NodeKind kind);

// A table for people, or with `json` one object per port on a line of its own.
void writePortListing(QTextStream& out, const QList<PortListingEntry>& ports, bool json);

// The whole listing for a program whose COMn entries live in those folders.
void listPorts(const ProgramFolders& folders, QTextStream& out, bool json);

} // namespace Vorquell
