// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/userfolders.h"

#include <QString>
#include <QStringList>

namespace Vorquell {

// Which device a port number names. On Windows port n is COMn. Elsewhere an entry named
// COMn (typically a symlink to /dev/serial/by-id/...) in the program's directory, else in the
// per-user folder, else in a system-wide one, owns port n; without one, port n is the n-th
// serial port the system lists.
class PortMap
{
public:
    PortMap() = default;
    // Folders end in '/'; an empty programDir or userDir is no such folder.
    PortMap(QString programDir, QStringList systemPorts, QString userDir = {},
            QStringList systemWideDirs = {});

    // The system's serial ports taken once, for one command, and only when a number without
    // an entry asks for them: listing them costs more than starting the program.
    static PortMap current(const ProgramFolders& folders);
    // Port 1 is this device and nothing else has a number.
    static PortMap forDevice(const QString& devicePath);

    // Device path to open for port n (1-based); empty when nothing has that number.
    QString pathFor(int n) const;
    // The folder whose COMn entry owns port n, empty when neither has one.
    QString entryFolderFor(int n) const;
    QString programDir() const { return m_programDir; }
    QString userDir() const { return m_userDir; }

    // USB adapters first, then ACM, then the rest, each in natural number order; the
    // active kernel console left out.
    static QStringList orderSystemPorts(const QStringList& devicePaths, const QStringList& consoles);

private:
    static QStringList listSystemPorts();

    QString m_programDir;
    QString m_userDir;
    QStringList m_systemWideDirs;
    mutable QStringList m_systemPorts;
    mutable bool m_listPending = false;
    QString m_device; // set: the only port
};

} // namespace Vorquell
