#pragma once

#include "link/portsurvey.h"

#include <QList>
#include <QString>

class QTextStream;

namespace Vorquell {

// A node's kind as the listing names it: "character device", "directory", …; empty for none.
QString nodeKindName(NodeKind kind);

// A table for people, or with `json` one object per port on a line of its own.
void writePortListing(QTextStream& out, const QList<PortListingEntry>& ports, bool json);

// The whole listing for a program whose COMn entries live in programDir, else in userDir.
void listPorts(const QString& programDir, const QString& userDir, QTextStream& out, bool json);

} // namespace Vorquell
