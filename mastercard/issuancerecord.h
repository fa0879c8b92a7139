// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/cardoutcome.h"
#include "system/fileaccess.h"
#include "system/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Vorquell {

// One card attempt as outputs and the issuance record tell it. Never holds a key or password
// digit: the record text is masked.
struct IssuanceEntry
{
    int card = 0;
    CardOutcome outcome = CardOutcome::ProbeFailed;
    QString result;  // the result byte's two hex digits; empty when no reply came
    QDateTime time;  // when the attempt ended
    QString port;    // "COM3"; empty when the device was given by its path
    QString device;  // the device path opened
    QString profile; // the profile's name
    QString maskedRecord;

    // The field names, in column order.
    static QStringList fieldNames();
    // The time as ISO 8601 with milliseconds and the offset from UTC.
    QString timeText() const;
    // Empty result and port become null.
    QJsonObject toJson() const;
    // toJson() as one compact line with the fields in column order.
    QByteArray toJsonLine() const;
    // The fields as texts in column order; empty for null.
    QStringList fieldTexts() const;
};

// The attempt's outcome, result and time (now); the caller adds where and what was written.
IssuanceEntry cardAttemptEntry(int card, CardOutcome outcome, std::optional<quint8> result);

// One CSV line (RFC 4180): fields with a comma, a quote, CR or LF quoted, quotes doubled, CRLF
// at the end, UTF-8. A field that a spreadsheet would take for a formula (it begins with =, +,
// -, @, tab or CR) starts with a ' so that it stays text.
QByteArray csvLine(const QStringList& fields);

enum class IssuanceRecordFaultKind
{
    File,          // opening, reading, writing or sizing it failed: the file error says how
    KernelFile,    // in /proc or /sys, which keep no rows
    ForeignHeader, // its first line is not the record's header
    NotLocked,     // the lock was refused: the file error's number says why
    NotOpen,       // a row before the record was checked
    PartialRow,    // a row's write failed, and what of it went out could not be cut off again
};

// Why the issuance record cannot be used, read or take a row; the front ends word it.
struct IssuanceRecordFault
{
    IssuanceRecordFaultKind kind = IssuanceRecordFaultKind::File;
    FileError file;  // File, NotLocked, PartialRow
    QString journal; // the journal at fault, when it is one of the record's journals, not the record
    // A row left to sync with the next card that could not be synced: its card and outcome.
    int unsyncedCard = 0;
    CardOutcome unsyncedOutcome = CardOutcome::Interrupted;
};

// Whether `path` can keep the issuance record, asked before any card is written: a regular file
// (made when missing, never through a symbolic link) on a writable file system other than /proc
// and /sys, empty or beginning with the record's header.
Result<void, IssuanceRecordFault> checkIssuanceRecord(const QString& path);

// What an issuance record holds so far, for a person who checks it is being kept.
struct IssuanceRecordStatus
{
    bool exists = false;
    int rows = 0;        // card rows, the header not counted
    QStringList lastRow; // the last row's fields, empty when there is none
};

// Reads the record without locking or changing it; a missing one holds nothing yet, a foreign
// one is a fault.
Result<IssuanceRecordStatus, IssuanceRecordFault> readIssuanceRecordStatus(const QString& path);

// The journals now beside the record, one per card on a writer (or left behind by a program that
// ended while its card was on the writer): "<record>.pending.<process>.<tag>".
QStringList issuanceJournals(const QString& recordPath);

// The CSV file of every card attempt, appended to by any number of programs at once. Each row
// opens the file that is at the path at that moment (a file replaced by an editor or a log
// rotation gets the later rows), locks it with flock(), appends the row in one write() and
// closes it, so rows never interleave and only the first writer of an empty file writes the
// header. A card is on the disk before its frame goes out: its intent in a journal of its own,
// locked for as long as the card is on the writer, then its row; a program killed in between
// leaves the journal unlocked, which the next program turns into the card's row
// (recoverInterrupted()) before it writes anything else. A journal still locked is a live
// writer's and is left alone.
// A file at a journal's name that holds no whole card (cut short, only the header, too large),
// renamed out of the way rather than removed: what it holds is for a person to judge.
struct SetAsideJournal
{
    QString journal;
    QString keptAs;
};

// When a row reaches the disk: at once, or when the next card begins, while its probe is out.
enum class RowSync
{
    Now,
    WithNextCard,
};

class IssuanceRecord
{
public:
    IssuanceRecord();
    ~IssuanceRecord();
    IssuanceRecord(IssuanceRecord&&) noexcept;
    IssuanceRecord& operator=(IssuanceRecord&&) noexcept;

    // Checks the path as checkIssuanceRecord() does and keeps it.
    Result<void, IssuanceRecordFault> open(const QString& path);
    bool isOpen() const { return m_checked; }
    QString path() const { return m_path; }

    // Settles a row left to it, checks the record again as open() does, then writes the card's
    // intent to a journal of its own, owner-only, locked, and syncs it and its folder; called
    // before the card's frame is sent. A card begun before and never appended is left to the
    // next start's recovery.
    Result<void, IssuanceRecordFault> beginCard(const IssuanceEntry& intent);
    // Removes the journal of the card begun: its frame never went out.
    void abandonCard();
    // The journal of the card begun; empty when none is.
    QString journalPath() const;

    // Appends the entry's row, with the header first when the file is new or empty, and on a
    // line of its own when the last row lacks its line end; syncs it and then removes the
    // journal of the card begun. A failed row leaves nothing of itself behind, and the journal
    // stays, with the entry below the intent when it can take it. With WithNextCard the sync and the removal
    // wait for the next beginCard() or settle(); until then the journal keeps the card safe from a power cut.
    Result<void, IssuanceRecordFault> append(const IssuanceEntry& entry, RowSync sync = RowSync::Now);
    // Syncs the row whose sync was left to later and removes its card's journal; nothing to do
    // when there is none. On failure the journal stays for the next start.
    Result<void, IssuanceRecordFault> settle();

    // Every journal left behind by a program that ended before its card's outcome becomes that
    // card's row, outcome Interrupted, and is removed; gives the cards, in the order of their
    // times. A journal that also holds the card's outcome (its row could not be kept) gives the
    // row that outcome. One whose row is already there (its program was killed between the row and the
    // journal's removal) is removed without another. A journal cut short was left before it was
    // synced, so before its frame went out: it is removed without a row, an empty one only once
    // it is a second old (until then it may be a live writer's, not locked yet). Journals of
    // writers still running are left to them.
    Result<QList<IssuanceEntry>, IssuanceRecordFault> recoverInterrupted();
    // The journals the last recovery found holding no whole card, kept aside under another name.
    // Such a journal was never synced whole, so its card's frame never went out.
    const QList<SetAsideJournal>& setAside() const { return m_setAside; }

private:
    struct Journal;
    struct UnsyncedRow;

    QString m_path;
    bool m_checked = false;
    std::unique_ptr<Journal> m_journal;      // the card begun
    std::unique_ptr<UnsyncedRow> m_unsynced; // the row appended WithNextCard
    QList<SetAsideJournal> m_setAside;
};

} // namespace Vorquell
