// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/words/portlisting.h"

#include "link/portmap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>

namespace Vorquell {

namespace {

// Also the JSON's "excluded" value, which scripts may match.
QString exclusionText(PortExclusion exclusion)
{
    // None gives an empty text, which textOrNull turns into null in the JSON.
    switch (exclusion) {
    case PortExclusion::None:
        return {};
    case PortExclusion::KernelConsole:
        return QStringLiteral("kernel console");
    }
    Q_UNREACHABLE();
}

// Keeps an empty table cell visible.
QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString deviceColumn(const PortListingEntry& port)
{
    // Without a device there is nothing to call missing, so the node is not looked at.
    if (port.device.isEmpty())
        return QStringLiteral("(none)");
    QString text = port.device;
    // The arrow appears when an entry leads to a different path: "/x/COM3 -> /dev/ttyUSB0", with "
    // (missing)" added if that device is gone.
    if (!port.entry.isEmpty() && port.entry != port.device)
        text = port.entry + QStringLiteral(" -> ") + port.device;
    if (!port.node.exists)
        text += QStringLiteral(" (missing)");
    return text;
}

// Where the number came from: an entry beside the program, one in the per-user or a system-wide
// folder, or the system's numbering.
QString origin(const PortListingEntry& port)
{
    switch (port.origin) {
    case EntryOrigin::Program:
        return QStringLiteral("program");
    case EntryOrigin::User:
        return QStringLiteral("user");
    case EntryOrigin::SystemWide:
        return QStringLiteral("system-wide");
    case EntryOrigin::System:
        // A system number with no device behind it has no origin to report: "-" in the table, null
        // in the JSON.
        return port.device.isEmpty() ? QString() : QStringLiteral("system");
    }
    return {};
}

QString accessColumn(const PortListingEntry& port)
{
    if (!port.node.exists)
        return QStringLiteral("-");
    if (!port.node.terminal)
        return QStringLiteral("no (%1, not a serial port)").arg(nodeKindName(port.node.kind));
    if (port.node.console)
        return QStringLiteral("no (console terminal, not a serial port)");
    if (port.exclusion == PortExclusion::KernelConsole)
        return QStringLiteral("no (kernel console)");
    return port.node.accessible ? QStringLiteral("yes") : QStringLiteral("no");
}

QString heldByColumn(const PortListingEntry& port)
{
    QStringList names;
    if (!port.heldByKnown)
        names.append(systemNamesPortHolders()
                         ? QStringLiteral("unknown (other users' processes are not visible)")
                         : QStringLiteral("not known (Windows does not tell who holds a port)"));
    for (const ProcessInfo& p : port.heldBy)
        names.append(QStringLiteral("%1(%2)").arg(orDash(p.name)).arg(p.pid));
    if (port.staleLock)
        names.append(QStringLiteral("stale lock %1 of ended %2(%3)%4")
                         .arg(port.staleLock->file, orDash(port.staleLock->program))
                         .arg(port.staleLock->process.pid)
                         .arg(port.staleLock->removable ? QString() : QStringLiteral(", sudo rm to clear")));
    return orDash(names.join(QLatin1Char(',')));
}

// Columns line up in a terminal, where CJK characters take two cells.
int displayWidth(const QString& text)
{
    // Tests one UTF-16 unit. A character beyond the basic plane arrives as two surrogates counted
    // one cell each, so it also comes to two.
    auto wide = [](char16_t c) {
        return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
               (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
               (c >= 0xFFE0 && c <= 0xFFE6);
    };
    int width = 0;
    // "韦根26" takes 2 + 2 + 1 + 1 = 6 cells, though it has four characters.
    for (const QChar c : text)
        width += wide(c.unicode()) ? 2 : 1;
    return width;
}

void writeTable(QTextStream& out, const QList<PortListingEntry>& ports)
{
    // The headings are row 0, so they count towards the widths and are printed even when there are
    // no ports.
    QList<QStringList> rows{{"PORT", "FROM", "DEVICE", "BY-ID", "USB", "PRODUCT", "DRIVER", "GROUP", "MODE",
                             "ACCESS", "HELD BY"}};
    for (const PortListingEntry& port : ports) {
        const QString name = port.number > 0
                                 ? QStringLiteral("COM%1").arg(port.number)
                                 : QStringLiteral("excluded (%1)").arg(exclusionText(port.exclusion));
        // The cells must keep the number and order of the headings; widths is sized from the
        // heading row, and a longer row would index past its end.
        rows.append({name, orDash(origin(port)), deviceColumn(port), orDash(port.adapter.byId),
                     orDash(port.adapter.usbId), orDash(port.adapter.product), orDash(port.adapter.driver),
                     orDash(port.node.group), orDash(port.node.mode), accessColumn(port),
                     heldByColumn(port)});
    }
    // Widths need a full pass before printing, since the last row may hold the widest cell.
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(row.at(i)));
    }
    for (const QStringList& row : rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i) {
            line += row.at(i);
            // Pads to the column's width plus a gap of two: "COM3" in a column 8 cells wide gets 8
            // - 4 + 2 = 6 spaces. The last column gets none, so lines carry no trailing blanks.
            if (i + 1 < row.size())
                line += QString(widths.at(i) - displayWidth(row.at(i)) + 2, QLatin1Char(' '));
        }
        out << line << '\n';
    }
}

// A default QJsonValue is null, so the key stays in the object and a reader can tell "no value"
// from a text.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// A lock file that names a program that is gone: no holder, but a file that may be in the way.
QJsonValue staleLockJson(const PortListingEntry& port)
{
    if (!port.staleLock)
        return QJsonValue();
    const PortLock& lock = *port.staleLock;
    return QJsonObject{{"file", lock.file},
                       {"pid", lock.process.pid},
                       {"program", textOrNull(lock.program)},
                       {"removable", lock.removable}};
}

QJsonObject toJson(const PortListingEntry& port)
{
    QJsonArray holders;
    for (const ProcessInfo& p : port.heldBy)
        holders.append(QJsonObject{{"pid", p.pid}, {"name", textOrNull(p.name)}});
    return QJsonObject{
        {"port", port.number > 0 ? QJsonValue(port.number) : QJsonValue()},
        {"entry", textOrNull(port.entry)},
        {"from", textOrNull(origin(port))},
        {"folder", textOrNull(port.folder)},
        {"device", textOrNull(port.device)},
        {"present", port.node.exists},
        {"excluded", textOrNull(exclusionText(port.exclusion))},
        {"byId", textOrNull(port.adapter.byId)},
        {"usb", textOrNull(port.adapter.usbId)},
        {"product", textOrNull(port.adapter.product)},
        {"driver", textOrNull(port.adapter.driver)},
        {"owner", textOrNull(port.node.owner)},
        {"group", textOrNull(port.node.group)},
        {"mode", textOrNull(port.node.mode)},
        {"kind", textOrNull(nodeKindName(port.node.kind))},
        {"serialPort", port.node.terminal && !port.node.console},
        {"access", port.node.accessible && port.node.terminal && !port.node.console &&
                       port.exclusion == PortExclusion::None},
        {"heldBy", port.heldByKnown ? QJsonValue(holders) : QJsonValue()},
        {"staleLock", staleLockJson(port)},
    };
}

} // namespace

QString nodeKindName(NodeKind kind)
{
    switch (kind) {
    case NodeKind::None:
        return {};
    case NodeKind::CharacterDevice:
        return QStringLiteral("character device");
    case NodeKind::Directory:
        return QStringLiteral("directory");
    case NodeKind::RegularFile:
        return QStringLiteral("regular file");
    case NodeKind::BlockDevice:
        return QStringLiteral("block device");
    case NodeKind::NamedPipe:
        return QStringLiteral("named pipe");
    case NodeKind::Socket:
        return QStringLiteral("socket");
    // Leaves the switch for the fallback below, which also covers a value outside the enumerators.
    case NodeKind::Other:
        break;
    }
    return QStringLiteral("other file");
}

void writePortListing(QTextStream& out, const QList<PortListingEntry>& ports, bool json)
{
    if (!json) {
        writeTable(out, ports);
        return;
    }
    // Compact output has no line breaks of its own, so a reader can parse line by line. An empty
    // list prints nothing.
    for (const PortListingEntry& port : ports)
        out << QJsonDocument(toJson(port)).toJson(QJsonDocument::Compact) << '\n';
}

void listPorts(const ProgramFolders& folders, QTextStream& out, bool json)
{
    // Takes a fresh survey on each call, from the current port map and the console ports to be
    // excluded.
    writePortListing(out, surveyPorts(PortMap::current(folders), consoleSerialPorts()), json);
}

} // namespace Vorquell
