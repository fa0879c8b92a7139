#pragma once

#include "link/userfolders.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Vorquell {

// The exchange log of one run: every line kept in memory and, when the marker file was there
// at start, appended to the log file. A file already there keeps what other runs wrote.
class ExchangeLog
{
public:
    // Starts the run's log for a window created at `created`: no lines yet, the file name
    // after that moment, the file on when the marker is there now. The marker beside the program
    // keeps the log there; one only in the per-user folder puts it in the per-user state folder.
    void setUp(const QString& programDir, const QDateTime& created, const UserFolders& user = {});

    // Appends "time;direction; data;" and saves; a failed save raises LinkError naming the
    // file, with the line kept so the next successful save writes it.
    void WriteLogLine(const QString& data, const QString& direction, const QString& timeText);

    const QStringList& lines() const { return m_lines; }
    QString fileName() const { return m_fileName; }
    bool enabled() const { return m_enabled; }

    static QString timeText(const QDateTime& moment);
    static QString fileNameFor(const QString& programDir, const QDateTime& created);
    static bool markerPresent(const QString& programDir);

private:
    QStringList m_lines;
    QString m_fileName;
    bool m_enabled = false;
    // Bytes of lines not yet in the file, oldest first.
    QByteArray m_pending;
};

} // namespace Vorquell
