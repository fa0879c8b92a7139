// SPDX-License-Identifier: GPL-3.0-or-later
#include "mastercard/issuancerecord.h"

#include "protocol/hexcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>
#include <algorithm>

namespace Vorquell {

namespace {

QByteArray csvField(const QString& field)
{
    QByteArray bytes = field.toUtf8();
    static const QByteArray FormulaStarts = "=+-@\t\r";
    if (!bytes.isEmpty() && FormulaStarts.contains(bytes.front()))
        bytes.prepend('\'');
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
}

} // namespace

QStringList IssuanceEntry::fieldNames()
{
    return {QStringLiteral("card"),    QStringLiteral("outcome"), QStringLiteral("result"),
            QStringLiteral("time"),    QStringLiteral("port"),    QStringLiteral("device"),
            QStringLiteral("profile"), QStringLiteral("record")};
}

QString IssuanceEntry::timeText() const
{
    // A local time prints no offset; the same moment at a fixed offset does.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonObject IssuanceEntry::toJson() const
{
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    return {{QStringLiteral("card"), card},
            {QStringLiteral("outcome"), cardOutcomeName(outcome)},
            {QStringLiteral("result"), orNull(result)},
            {QStringLiteral("time"), timeText()},
            {QStringLiteral("port"), orNull(port)},
            {QStringLiteral("device"), device},
            {QStringLiteral("profile"), profile},
            {QStringLiteral("record"), maskedRecord}};
}

QByteArray IssuanceEntry::toJsonLine() const
{
    // QJsonObject sorts its keys; a reader of the output expects the documented order.
    const QJsonObject object = toJson();
    QByteArray line = "{";
    for (const QString& name : fieldNames()) {
        if (line.size() > 1)
            line += ',';
        const QByteArray pair =
            QJsonDocument(QJsonObject{{name, object.value(name)}}).toJson(QJsonDocument::Compact);
        line += pair.mid(1, pair.size() - 2);
    }
    return line + '}';
}

QStringList IssuanceEntry::fieldTexts() const
{
    return {QString::number(card), cardOutcomeName(outcome), result, timeText(), port, device, profile,
            maskedRecord};
}

IssuanceEntry cardAttemptEntry(int card, CardOutcome outcome, std::optional<quint8> result)
{
    IssuanceEntry entry;
    entry.card = card;
    entry.outcome = outcome;
    if (result)
        entry.result = bytesToUnspacedHex(QByteArray(1, char(*result)));
    entry.time = QDateTime::currentDateTime();
    return entry;
}

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields.at(i));
    }
    return line + "\r\n";
}

namespace {

QByteArray header()
{
    return csvLine(IssuanceEntry::fieldNames());
}

using Kind = IssuanceRecordFaultKind;

Failure<IssuanceRecordFault> refused(Kind kind, const FileError& file = {})
{
    IssuanceRecordFault fault;
    fault.kind = kind;
    fault.file = file;
    return failure(fault);
}

// A journal of the record that could not be made, read, locked or removed.
Failure<IssuanceRecordFault> journalRefused(const QString& journal, Kind kind, const FileError& file)
{
    IssuanceRecordFault fault;
    fault.kind = kind;
    fault.file = file;
    fault.journal = journal;
    return failure(fault);
}

bool pathOnKernelFileSystem(const QString& path)
{
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, false, -1});
    if (!file.ok() && file.fault().fault == FileFault::KernelFile)
        return true;
    // A name that is not there: where it would be made tells.
    return nearestExistingPart(QFileInfo(path).absolutePath()).facts.onKernelFileSystem;
}

// Opens the file now at `path` for reading and appending, refusing whatever cannot be the record.
Result<FileHandle, IssuanceRecordFault> openRecord(const QString& path)
{
    Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::ReadAppend, false, -1});
    if (!file.ok()) {
        // Most of /proc and /sys refuse the open already; say what they are, not just "denied".
        const FileFault fault = file.fault().fault;
        if (fault == FileFault::KernelFile ||
            ((fault == FileFault::System || fault == FileFault::Missing) && pathOnKernelFileSystem(path)))
            return refused(Kind::KernelFile);
        return refused(Kind::File, file.fault());
    }
    return std::move(file).value().handle;
}

// Whether a file of `size` bytes is this record (or empty).
Result<void, IssuanceRecordFault> checkContent(const FileHandle& file, qint64 size)
{
    if (size == 0)
        return {};
    const QByteArray expected = header();
    const Result<QByteArray, FileError> start = readAt(file, 0, expected.size());
    if (!start.ok())
        return refused(Kind::File, start.fault());
    if (*start != expected)
        return refused(Kind::ForeignHeader);
    return {};
}

// The rows of a CSV text, quoted fields and their line ends taken whole.
QList<QStringList> csvRows(const QByteArray& bytes)
{
    QList<QStringList> rows;
    QStringList row;
    QByteArray field;
    bool quoted = false;
    bool rowStarted = false;
    const auto endField = [&] {
        row.append(QString::fromUtf8(field));
        field.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        rowStarted = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || c == '\r') {
            endField();
            rows.append(row);
            row.clear();
            rowStarted = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            field += c;
        }
    }
    if (rowStarted) {
        endField();
        rows.append(row);
    }
    return rows;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).path();
}

// The fields a card's row shares with its intent, in column order: card, port, device, profile
// and record; the time is the intent's or later.
constexpr int SameInRowAndIntent[] = {0, 4, 5, 6, 7};
constexpr int TimeField = 3;

// The outcome a journal's second row gives its card, once known and its row could not be kept;
// none when there is no such row or it is not whole.
std::optional<CardOutcome> keptOutcome(const QByteArray& line, int card)
{
    if (!line.endsWith("\r\n"))
        return std::nullopt;
    const QList<QStringList> rows = csvRows(line);
    if (rows.size() != 1 || rows.constFirst().size() != IssuanceEntry::fieldNames().size() ||
        rows.constFirst().at(0) != QString::number(card))
        return std::nullopt;
    for (const CardOutcomeRow& row : cardOutcomes()) {
        if (row.nameText() == rows.constFirst().at(1) && row.outcome != CardOutcome::Interrupted)
            return row.outcome;
    }
    return std::nullopt;
}

// The card a journal's row names, its outcome Interrupted unless a second row gives the outcome
// that came; none when the first row is not whole.
std::optional<IssuanceEntry> interruptedCard(const QByteArray& journal)
{
    if (!journal.startsWith(header()))
        return std::nullopt;
    const qsizetype intentEnd = journal.indexOf("\r\n", header().size());
    if (intentEnd < 0)
        return std::nullopt;
    const QList<QStringList> rows = csvRows(journal.mid(header().size(), intentEnd + 2 - header().size()));
    if (rows.size() != 1 || rows.constFirst().size() != IssuanceEntry::fieldNames().size())
        return std::nullopt;
    const QStringList& fields = rows.constFirst();
    IssuanceEntry card;
    bool numbered = false;
    card.card = fields.at(0).toInt(&numbered);
    card.time = QDateTime::fromString(fields.at(3), Qt::ISODateWithMs);
    if (!numbered || !card.time.isValid())
        return std::nullopt;
    card.outcome = CardOutcome::Interrupted;
    card.port = fields.at(4);
    card.device = fields.at(5);
    card.profile = fields.at(6);
    card.maskedRecord = fields.at(7);
    const QByteArray outcomeLine = journal.mid(intentEnd + 2);
    if (outcomeLine.isEmpty())
        return card;
    if (const std::optional<CardOutcome> known = keptOutcome(outcomeLine, card.card)) {
        const QStringList outcome = csvRows(outcomeLine).constFirst();
        const QDateTime time = QDateTime::fromString(outcome.at(3), Qt::ISODateWithMs);
        card.outcome = *known;
        card.result = outcome.at(2);
        if (time.isValid())
            card.time = time;
    }
    return card;
}

// Whether the locked record already holds the row of the card a journal began: a program killed
// after the row and before the journal's removal leaves both. The row is the intent with its
// outcome, result and a time no earlier; a card number comes back in each run, but not on the
// same device after that moment, as its next start recovers the journal before its first card.
// Rows are appended in the order they end, so the search reads back from the end a window at a
// time and stops at the first row older than the intent: it costs the rows written since the card
// began, not the record's length, and a line too long for a window is no row and is passed over.
Result<bool, IssuanceRecordFault> rowAlreadyKept(const FileHandle& record, const IssuanceEntry& card)
{
    constexpr qint64 Window = 64 * 1024;
    const Result<FileStatus, FileError> now = fileStatus(record);
    if (!now.ok())
        return refused(Kind::File, now.fault());
    const QStringList intent = card.fieldTexts();
    const qint64 start = header().size();
    qint64 end = now->size; // the lines before it are still to be looked at
    bool cut = false;       // the line running into `end` is too long to be a row
    while (end > start) {
        const qint64 from = std::max(start, end - Window);
        const Result<QByteArray, FileError> bytes = readAt(record, from, end - from);
        if (!bytes.ok())
            return refused(Kind::File, bytes.fault());
        // A window that starts mid-line leaves that line to the next one.
        const qsizetype lineEnd = from > start ? bytes->indexOf('\n') : -1;
        if (from > start && (lineEnd < 0 || lineEnd + 1 == bytes->size())) {
            end = from;
            cut = true;
            continue;
        }
        QByteArray lines = bytes->mid(lineEnd + 1);
        if (cut)
            lines.truncate(lines.lastIndexOf('\n') + 1);
        cut = false;
        const QList<QStringList> rows = csvRows(lines);
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            if (row->size() != intent.size())
                continue;
            const QDateTime time = QDateTime::fromString(row->at(TimeField), Qt::ISODateWithMs);
            const bool same = std::all_of(std::begin(SameInRowAndIntent), std::end(SameInRowAndIntent),
                                          [&](int field) { return row->at(field) == intent.at(field); });
            if (same && time.isValid() && time >= card.time)
                return true;
            if (time.isValid() && time < card.time)
                return false;
        }
        end = from + lineEnd + 1;
    }
    return false;
}

// The record now at the path, opened and locked.
struct LockedRecord
{
    FileHandle file;
    FileLock lock;
};

Result<LockedRecord, IssuanceRecordFault> lockRecord(const QString& path)
{
    Result<FileHandle, IssuanceRecordFault> record = openRecord(path);
    if (!record.ok())
        return failure(record.fault());
    Result<FileLock, FileError> lock = lockFile(record.value());
    if (!lock.ok())
        return refused(Kind::NotLocked, lock.fault());
    return LockedRecord{std::move(record).value(), std::move(lock).value()};
}

// Syncs a row written to `file`, which is at `path`; a file just made has its name on the disk
// only once its folder is synced.
Result<void, FileError> syncRow(const FileHandle& file, const QString& path, bool madeFile)
{
    if (const Result<void, FileError> synced = syncData(file); !synced.ok())
        return synced;
    if (madeFile)
        return syncFolder(folderOf(path));
    return {};
}

// Appends the entry's row to the locked record `file`, which is at `path`, and syncs it unless
// told to leave that to the caller. Gives whether the row made the file.
Result<bool, IssuanceRecordFault> appendRow(const FileHandle& file, const QString& path,
                                            const IssuanceEntry& entry, RowSync sync = RowSync::Now)
{
    const Result<FileStatus, FileError> now = fileStatus(file);
    if (!now.ok())
        return refused(Kind::File, now.fault());
    if (Result<void, IssuanceRecordFault> content = checkContent(file, now->size); !content.ok())
        return failure(content.fault());
    QByteArray bytes;
    if (now->size == 0) {
        bytes = header();
    } else {
        // A writer that died mid-row left no line end: the row must not be glued to it.
        const Result<QByteArray, FileError> last = readAt(file, now->size - 1, 1);
        if (!last.ok())
            return refused(Kind::File, last.fault());
        if (*last != "\n")
            bytes = "\r\n";
    }
    bytes += csvLine(entry.fieldTexts());
    const bool madeFile = now->size == 0;
    std::optional<FileError> error;
    if (const Result<void, ShortWrite> written = writeAll(file, bytes); !written.ok())
        error = written.fault().error;
    else if (sync == RowSync::Now) {
        if (const Result<void, FileError> synced = syncRow(file, path, madeFile); !synced.ok())
            error = synced.fault();
    }
    if (error) {
        // Under the lock nobody else has appended since: cut off what part of the row went out.
        if (!truncateFile(file, now->size).ok())
            return refused(Kind::PartialRow, *error);
        return refused(Kind::File, *error);
    }
    return madeFile;
}

// Removes a journal once its card's row is on the disk. The folder is not synced: a journal that
// comes back after a power cut finds its row already there and is removed again without another.
Result<void, IssuanceRecordFault> removeJournal(const QString& path)
{
    const Result<void, FileError> removed = removeFile(path);
    if (!removed.ok())
        return journalRefused(path, Kind::File, removed.fault());
    return {};
}

QString journalPrefix(const QString& recordName)
{
    return recordName + QStringLiteral(".pending.");
}

// "<record>.unusable.<process>.<tag>" for the journal "<record>.pending.<process>.<tag>".
QString asideName(const QString& record, const QString& journal)
{
    const QString recordName = QFileInfo(record).fileName();
    const QFileInfo file(journal);
    return file.dir().filePath(recordName + QStringLiteral(".unusable.") +
                               file.fileName().mid(journalPrefix(recordName).size()));
}

// A fresh journal name: the process names its owner for a person; the tag keeps two records of
// one process, or a process that took a dead one's number, apart.
QString journalName(const QString& recordPath)
{
    return recordPath + QStringLiteral(".pending.%1.%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// How long an empty journal may be a live writer's that has not locked it yet.
constexpr qint64 JournalMakingMs = 1000;

// A journal holds one row; anything longer is not one.
constexpr qint64 JournalLimit = 64 * 1024;

} // namespace

QStringList issuanceJournals(const QString& recordPath)
{
    const QFileInfo record(recordPath);
    const QString prefix = journalPrefix(record.fileName());
    QStringList journals;
    const QStringList names =
        QDir(record.path())
            .entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        journals.append(QDir(record.path()).filePath(name));
    return journals;
}

Result<IssuanceRecordStatus, IssuanceRecordFault> readIssuanceRecordStatus(const QString& path)
{
    IssuanceRecordStatus status;
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, false, -1});
    if (!file.ok()) {
        if (file.fault().fault == FileFault::Missing)
            return status;
        return refused(Kind::File, file.fault());
    }
    status.exists = true;
    const Result<QByteArray, FileError> read = readAtMost(file->handle, file->status.size);
    if (!read.ok())
        return refused(Kind::File, read.fault());
    if (read->isEmpty())
        return status;
    if (!read->startsWith(header()))
        return refused(Kind::ForeignHeader);
    const QList<QStringList> rows = csvRows(read->mid(header().size()));
    status.rows = static_cast<int>(rows.size());
    if (!rows.isEmpty())
        status.lastRow = rows.constLast();
    return status;
}

Result<void, IssuanceRecordFault> checkIssuanceRecord(const QString& path)
{
    const Result<LockedRecord, IssuanceRecordFault> record = lockRecord(path);
    if (!record.ok())
        return failure(record.fault());
    const Result<FileStatus, FileError> now = fileStatus(record->file);
    if (!now.ok())
        return refused(Kind::File, now.fault());
    return checkContent(record->file, now->size);
}

struct IssuanceRecord::Journal
{
    QString path;
    FileHandle file;
    FileLock lock; // held until the card's row is on the disk
};

struct IssuanceRecord::UnsyncedRow
{
    FileHandle record; // the file the row went to, wherever it is by the time of the sync
    bool madeFile;
    std::unique_ptr<Journal> journal;
    int card;
    CardOutcome outcome;
};

IssuanceRecord::IssuanceRecord() = default;

// A row left unsynced still reaches the disk; its failure has nobody left to tell, and the
// journal stays for the next start.
IssuanceRecord::~IssuanceRecord()
{
    (void)settle();
}

IssuanceRecord::IssuanceRecord(IssuanceRecord&&) noexcept = default;

IssuanceRecord& IssuanceRecord::operator=(IssuanceRecord&& other) noexcept
{
    if (this != &other) {
        (void)settle();
        m_path = std::move(other.m_path);
        m_checked = other.m_checked;
        m_journal = std::move(other.m_journal);
        m_unsynced = std::move(other.m_unsynced);
    }
    return *this;
}

Result<void, IssuanceRecordFault> IssuanceRecord::open(const QString& path)
{
    m_path = path;
    Result<void, IssuanceRecordFault> checked = checkIssuanceRecord(path);
    m_checked = checked.ok();
    return checked;
}

QString IssuanceRecord::journalPath() const
{
    return m_journal ? m_journal->path : QString();
}

Result<void, IssuanceRecordFault> IssuanceRecord::append(const IssuanceEntry& entry, RowSync sync)
{
    if (!m_checked)
        return refused(Kind::NotOpen);
    if (Result<void, IssuanceRecordFault> earlier = settle(); !earlier.ok())
        return earlier;
    Result<LockedRecord, IssuanceRecordFault> record = lockRecord(m_path);
    if (!record.ok())
        return failure(record.fault());
    const Result<bool, IssuanceRecordFault> row = appendRow(record->file, m_path, entry, sync);
    if (!row.ok()) {
        // The outcome is known: the journal keeps it for the next start, below the intent, so a
        // kill meanwhile leaves the intent whole. A full disk has room for it more often than for
        // the row, as the journal's last block has some; if not, the card stays interrupted.
        if (m_journal) {
            const FileHandle& journal = m_journal->file;
            if (writeAll(journal, csvLine(entry.fieldTexts())).ok())
                (void)syncData(journal);
        }
        return failure(row.fault());
    }
    if (sync == RowSync::WithNextCard) {
        m_unsynced.reset(new UnsyncedRow{std::move(record.value().file), *row, std::move(m_journal),
                                         entry.card, entry.outcome});
        return {};
    }
    if (!m_journal)
        return {};
    // Removed under the record's lock, so a program recovering journals never sees it half gone.
    const std::unique_ptr<Journal> journal = std::move(m_journal);
    return removeJournal(journal->path);
}

Result<void, IssuanceRecordFault> IssuanceRecord::settle()
{
    if (!m_unsynced)
        return {};
    const std::unique_ptr<UnsyncedRow> row = std::move(m_unsynced);
    if (const Result<void, FileError> synced = syncRow(row->record, m_path, row->madeFile); !synced.ok()) {
        IssuanceRecordFault fault;
        fault.file = synced.fault();
        fault.unsyncedCard = row->card;
        fault.unsyncedOutcome = row->outcome;
        return failure(fault);
    }
    if (!row->journal)
        return {};
    const Result<LockedRecord, IssuanceRecordFault> record = lockRecord(m_path);
    if (!record.ok())
        return failure(record.fault());
    return removeJournal(row->journal->path);
}

void IssuanceRecord::abandonCard()
{
    if (const std::unique_ptr<Journal> journal = std::move(m_journal))
        (void)removeFile(journal->path);
}

Result<void, IssuanceRecordFault> IssuanceRecord::beginCard(const IssuanceEntry& intent)
{
    if (!m_checked)
        return refused(Kind::NotOpen);
    if (Result<void, IssuanceRecordFault> earlier = settle(); !earlier.ok())
        return earlier;
    // A card begun whose outcome never came (an error ended its write) stays a journal, free for
    // the next start to recover.
    m_journal.reset();
    std::unique_ptr<Journal> journal;
    {
        // Checked again for every card: the record may have been replaced since the last one.
        const Result<LockedRecord, IssuanceRecordFault> record = lockRecord(m_path);
        if (!record.ok())
            return failure(record.fault());
        const Result<FileStatus, FileError> now = fileStatus(record->file);
        if (!now.ok())
            return refused(Kind::File, now.fault());
        if (Result<void, IssuanceRecordFault> content = checkContent(record->file, now->size); !content.ok())
            return content;

        // Made and locked under the record's lock, so whoever recovers journals sees it locked;
        // but a recovering program that locked a file put at the path meanwhile is not kept out,
        // and may take it between its making and its lock: it is made again then.
        FileError lastError{FileFault::Exists, commonSystemError(CommonError::Exists)};
        for (int attempt = 0; attempt < 8 && !journal; ++attempt) {
            const QString path = journalName(m_path);
            Result<OpenedFile, FileError> made =
                openRegularFile(path, {FileAccess::CreateExclusive, false, -1});
            if (!made.ok()) {
                if (made.fault().fault != FileFault::Exists)
                    return journalRefused(path, Kind::File, made.fault());
                lastError = made.fault();
                continue;
            }
            FileHandle file = std::move(made).value().handle;
            Result<std::optional<FileLock>, FileError> locked = tryLockFile(file);
            if (!locked.ok()) {
                (void)removeFile(path);
                return journalRefused(path, Kind::NotLocked, locked.fault());
            }
            if (!locked->has_value())
                continue; // the recovering program holds it, and removes it
            const Result<FileStatus, FileError> status = fileStatus(file);
            if (!status.ok()) {
                (void)removeFile(path);
                return refused(Kind::File, status.fault());
            }
            if (status->names == 0)
                continue; // removed before it was locked
            journal.reset(new Journal{path, std::move(file), std::move(*locked.value())});
        }
        if (!journal)
            return refused(Kind::File, lastError);
    }

    const FileHandle& descriptor = journal->file;
    std::optional<FileError> error;
    if (const Result<void, FileError> narrowed = makeOwnerOnly(descriptor); !narrowed.ok())
        error = narrowed.fault();
    else if (const Result<void, ShortWrite> written =
                 writeAll(descriptor, header() + csvLine(intent.fieldTexts()));
             !written.ok())
        error = written.fault().error;
    else if (const Result<void, FileError> synced = syncData(descriptor); !synced.ok())
        error = synced.fault();
    else if (const Result<void, FileError> named = syncFolder(folderOf(m_path)); !named.ok())
        error = named.fault();
    if (error) {
        // Not on the disk, so not begun: the card must not be written. A journal that cannot be
        // removed either is recovered later as a card that may have been written, which is safe.
        (void)removeFile(journal->path);
        return refused(Kind::File, *error);
    }
    m_journal = std::move(journal);
    return {};
}

Result<QList<IssuanceEntry>, IssuanceRecordFault> IssuanceRecord::recoverInterrupted()
{
    if (!m_checked)
        return refused(Kind::NotOpen);
    // Under the record's lock no journal is being made or removed by anyone else.
    Result<LockedRecord, IssuanceRecordFault> record = lockRecord(m_path);
    if (!record.ok())
        return failure(record.fault());
    QList<IssuanceEntry> cards;
    m_setAside.clear();
    for (const QString& path : issuanceJournals(m_path)) {
        Result<OpenedFile, FileError> opened = openRegularFile(path, {FileAccess::Read, false, -1});
        if (!opened.ok()) {
            if (opened.fault().fault == FileFault::Missing)
                continue;
            return journalRefused(path, Kind::File, opened.fault());
        }
        const FileHandle& file = opened->handle;
        const Result<std::optional<FileLock>, FileError> lock = tryLockFile(file);
        if (!lock.ok())
            return journalRefused(path, Kind::NotLocked, lock.fault());
        if (!lock->has_value())
            continue; // a writer that is still running holds its card
        const Result<FileStatus, FileError> status = fileStatus(file);
        if (!status.ok())
            return journalRefused(path, Kind::File, status.fault());
        if (status->names == 0)
            continue; // its row came while it was being opened
        // Empty and unlocked is also how a live writer's journal looks for a moment after it is
        // made; that writer locks it at once, so one that stays empty was left behind.
        if (status->size == 0 &&
            QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()) < JournalMakingMs)
            continue;
        const Result<QByteArray, FileError> journal = readAtMost(file, JournalLimit);
        if (!journal.ok())
            return journalRefused(path, Kind::File, journal.fault());
        std::optional<IssuanceEntry> card =
            status->size <= JournalLimit ? interruptedCard(*journal) : std::nullopt;
        if (!card && status->size > 0) {
            const QString keptAs = asideName(m_path, path);
            if (const Result<void, FileError> renamed = renameFile(path, keptAs); !renamed.ok())
                return journalRefused(path, Kind::File, renamed.fault());
            m_setAside.append({path, keptAs});
            continue;
        }
        if (card) {
            const Result<bool, IssuanceRecordFault> kept = rowAlreadyKept(record->file, *card);
            if (!kept.ok())
                return failure(kept.fault());
            if (*kept)
                card.reset();
        }
        if (card) {
            if (const Result<bool, IssuanceRecordFault> row = appendRow(record->file, m_path, *card);
                !row.ok())
                return failure(row.fault());
            cards.append(*card);
        }
        if (Result<void, IssuanceRecordFault> removed = removeJournal(path); !removed.ok())
            return failure(removed.fault());
    }
    std::stable_sort(cards.begin(), cards.end(),
                     [](const IssuanceEntry& a, const IssuanceEntry& b) { return a.time < b.time; });
    return cards;
}

} // namespace Vorquell
