#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The exchange log of one run: every line kept in memory, and, when the marker file was
// there at start, the file kept holding exactly the run's lines after every line.
class ExchangeLog
{
public:
    // Works on the window's own fields.
    ExchangeLog(QStringList& lines, QString& fileName, bool& enabled);

    // Fills the three fields for a run whose window was created at `created`.
    void setUp(const QString& programDir, const QDateTime& created);

    // Appends "time;direction; data;" and saves; a failed save raises LinkError naming the
    // file, with the line kept so the next successful save writes it.
    void WriteLogLine(const QString& data, const QString& direction, const QString& timeText);

    static QString timeText(const QDateTime& moment);
    static QString fileNameFor(const QString& programDir, const QDateTime& created);
    static bool markerPresent(const QString& programDir);

private:
    void save();
    void rewrite();
    bool fileStillAsWritten() const;

    QStringList& m_lines;
    QString& m_fileName;
    bool& m_enabled;
    // What this run last wrote completely: that many lines, that many bytes. -1 forces a rewrite.
    qsizetype m_linesInFile = -1;
    qint64 m_bytesInFile = 0;
};
