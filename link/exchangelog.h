// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/linkproblem.h"
#include "link/userfolders.h"
#include "system/fileaccess.h"
#include "system/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Vorquell {

// The exchange log of one run: its newest lines kept in memory and, when the marker file was
// there at start, every line saved to a file of the run's own. The run's first save makes that file new under
// the name of its minute, or, when a file or anything else already has that name, under the
// next free "_2", "_3", ...; every later save appends to the same file, kept open, wherever it
// is moved or renamed (a log rotation). Only a file removed is made anew, under its name and
// only if that name is free: a run never writes into a file it did not make.
class ExchangeLog
{
public:
    // Starts the run's log for a window created at `created`: no lines yet, no file chosen,
    // the file on when the marker is there now. The marker beside the program keeps the log
    // there; one only in the per-user folder puts it in the per-user state folder.
    void setUp(const QString& programDir, const QDateTime& created, const UserFolders& user = {});

    // Appends "time;direction; data;" and saves; a failed save names the file, with the line
    // kept so the next successful save writes it.
    Result<void, LinkProblem> WriteLogLine(const QString& data, const QString& direction,
                                           const QString& timeText);

    // Lines kept in memory: a batch of thousands of cards would otherwise grow without bound.
    static constexpr qsizetype KeptLines = 1000;

    // The newest KeptLines lines, oldest first.
    const QStringList& lines() const { return m_lines; }
    // The run's file once its first save made it; before, the minute's first name.
    QString fileName() const { return m_fileName; }
    bool enabled() const { return m_enabled; }

    static QString timeText(const QDateTime& moment);
    static QString fileNameFor(const QString& programDir, const QDateTime& created);
    static bool markerPresent(const QString& programDir);

private:
    Result<void, LinkProblem> save();
    Result<void, LinkProblem> makeFile();

    QStringList m_lines;
    QString m_firstName; // the minute's first name
    QString m_fileName;
    bool m_fileMade = false;
    FileHandle m_file; // the run's file while it has a name
    bool m_enabled = false;
    // Bytes of lines not yet in the file, oldest first.
    QByteArray m_pending;
};

} // namespace Vorquell
