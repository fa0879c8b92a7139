// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/apdcomport.h"
#include "link/linkproblem.h"
#include "link/portsurvey.h"
#include "link/userfolders.h"
#include "system/deviceholders.h"
#include "system/devicenode.h"

#include <QByteArray>
#include <QList>
#include <QSerialPort>
#include <QString>
#include <optional>

namespace Vorquell {

enum class PortFault
{
    NoSuchPort,      // no COMn entry and no n-th system port
    DanglingEntry,   // the COMn entry leads nowhere
    DeviceMissing,   // the device path is gone (unplugged)
    NoPermission,    // access(2) says EACCES
    LockedByProcess, // a serial-port lock file names a process
    StaleLock,       // a lock file of a program that is gone, which this user may not remove
    HeldByProcess,   // a process has the device open
    Busy,            // refused as busy, but no holder is visible to this user
    RefusesSettings, // opens, but not as a serial line
    NotADevice,      // a folder or a plain file where a device should be
    NoAnswer,        // opened, but the card writer did not answer the probe
    LineLost,        // opened, and the line was lost while the probe waited
    AttemptFailed,   // the attempt was ended by an error of its own (the log), not by the line
    Other
};

// Where this user makes a COMn entry: a folder the user may write.
struct EntryPlace
{
    QString folder;             // ends in '/'
    bool programFolder = false; // the program's own folder, else the user's configuration folder
    bool missing = false;       // the folder is to be made first

    static EntryPlace of(const ProgramFolders& folders);
};

// How this user puts the COMn entry right, so the device is opened through it.
enum class EntryFix
{
    None,
    Make,            // a new link in the entry place: none there yet, or the one at fault is not this user's
    Repoint,         // the entry is a link: point it anew
    RemoveFile,      // a file that is no link stands there: remove it, then link
    MoveFolderAside, // a folder stands there: move it aside with whatever it holds, then link
};

// The cause, with the facts its reason and its fix are told from; the front ends word it.
struct PortDiagnosis
{
    PortFault fault = PortFault::Other;
    int port = 0;  // 0: a device given by its path
    QString path;  // the device; for a dangling entry, where the entry leads
    QString entry; // the COMn entry at fault, or the one to make or to point at a device
    EntryFix fix = EntryFix::None;
    EntryPlace place; // where a new entry goes (EntryFix::Make)
    DeviceNode node;
    QList<ProcessInfo> holders;
    QString lockFile;                  // LockedByProcess, StaleLock
    std::optional<PortLock> staleLock; // StaleLock
    QString errorString;               // the port's own reason, where the system gave one
    QByteArray reply;                  // NoAnswer: what came instead of the acknowledgement
    // AttemptFailed: the attempt's error; Other: the port component's own refusal.
    std::optional<LinkProblem> problem;
};

// Where the diagnosis looks; tests point it elsewhere.
struct DiagnosisSources
{
    QStringList lockDirs = defaultLockDirs();
    QString procRoot = QStringLiteral("/proc");
};

// The folders tell where this user may make or change a COMn entry, which a remedy names. A
// failure on port 0 is a device given by its path, with no number and no entry.
PortDiagnosis diagnoseOpenFailure(const PortOpenFailure& failure, const ProgramFolders& folders,
                                  const DiagnosisSources& sources = {});

// Why a listed port cannot be used, as its open failure would give it; none when nothing seen
// from outside stands in the way. Nothing is opened.
std::optional<PortDiagnosis> diagnoseListedPort(const PortListingEntry& port, const ProgramFolders& folders,
                                                const DiagnosisSources& sources = {});

// The port opened but the probe got `reply` (possibly nothing) instead of the acknowledgement, or
// the line was lost before the reply was judged.
PortDiagnosis diagnoseNoAnswer(int portNumber, const QString& path, const QByteArray& reply,
                               bool lineLost = false);

// The programs besides this one that have the device open: an opened port they hold too may
// lose the writer's answers to them. None where the system does not tell who holds a port.
QList<ProcessInfo> otherHolders(const QString& devicePath, const QString& procRoot = QStringLiteral("/proc"));

} // namespace Vorquell
