#pragma once

#include <QString>
#include <QStringList>

namespace Vorquell {

// Which device a port number names. On Windows port n is COMn. Elsewhere an entry named
// COMn (typically a symlink to /dev/serial/by-id/...) in the program's directory, else in the
// per-user folder, owns port n; without one, port n is the n-th serial port the system lists.
class PortMap
{
public:
    PortMap() = default;
    // Folders end in '/'; an empty userDir is no per-user folder.
    PortMap(QString programDir, QStringList systemPorts, QString userDir = {});

    // The system's serial ports taken once, for one command, and only when a number without
    // an entry asks for them: listing them costs more than starting the program.
    static PortMap current(const QString& programDir, const QString& userDir);
    // Port 1 is this device and nothing else has a number.
    static PortMap forDevice(const QString& devicePath);

    // Device path to open for port n (1-based); empty when nothing has that number.
    QString pathFor(int n) const;
    // The folder whose COMn entry owns port n, empty when neither has one.
    QString entryFolderFor(int n) const;
    QString programDir() const { return m_programDir; }

    // USB adapters first, then ACM, then the rest, each in natural number order; the
    // active kernel console left out.
    static QStringList orderSystemPorts(const QStringList& devicePaths, const QStringList& consoles);

private:
    static QStringList listSystemPorts();

    QString m_programDir;
    QString m_userDir;
    mutable QStringList m_systemPorts;
    mutable bool m_listPending = false;
    QString m_device; // set: the only port
};

} // namespace Vorquell
