// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/loglisting.h"

#include "protocol/exchangelogline.h"
#include "protocol/writeattempts.h"
#include "system/fileaccess.h"
#include "tools/words/filewords.h"
#include "tools/words/recordwords.h"

#include <cstdio>
#include <utility>

namespace Vorquell {

namespace {

constexpr qint64 ReadChunk = 64 * 1024;

struct LogRead
{
    enum Kind
    {
        Line,
        TooLong, // passed over up to its line feed
        End,
        Failed,
    };
    Kind kind = End;
    QByteArray line; // without its line feed
    FileError error;
};

// Splits a file into lines while holding at most one line and one chunk in memory.
class LineReader
{
public:
    explicit LineReader(const FileHandle& file) : m_file(file) {}

    LogRead next()
    {
        bool tooLong = false;
        for (;;) {
            const qsizetype feed = m_buffer.indexOf('\n', m_scanned);
            if (feed >= 0) {
                const qsizetype start = m_start;
                m_start = m_scanned = feed + 1;
                if (tooLong || feed - start > MaxLogLineBytes)
                    return {LogRead::TooLong, {}, {}};
                return {LogRead::Line, m_buffer.mid(start, feed - start), {}};
            }
            if (m_buffer.size() - m_start > MaxLogLineBytes) {
                tooLong = true;
                m_start = m_buffer.size();
            }
            m_buffer.remove(0, m_start);
            m_start = 0;
            m_scanned = m_buffer.size();
            if (m_atEnd) {
                if (tooLong)
                    return {LogRead::TooLong, {}, {}};
                if (m_buffer.isEmpty())
                    return {LogRead::End, {}, {}};
                // A last line without its line feed.
                m_scanned = 0;
                return {LogRead::Line, std::exchange(m_buffer, {}), {}};
            }
            const Result<QByteArray, FileError> read = readAtMost(m_file, ReadChunk);
            if (!read.ok())
                return {LogRead::Failed, {}, read.fault()};
            m_atEnd = read->isEmpty();
            m_buffer += *read;
        }
    }

private:
    const FileHandle& m_file;
    QByteArray m_buffer;
    qsizetype m_start = 0;   // where the next line begins
    qsizetype m_scanned = 0; // bytes before this hold no line feed of the next line
    bool m_atEnd = false;
};

QString logFileErrorText(const FileError& error)
{
    FileFaultWords words;
    words.directory = QStringLiteral("file to open is a directory");
    words.notRegular = QStringLiteral("not a regular file");
    words.kernelFile = QStringLiteral("not a regular file (a file of the kernel's /proc or /sys)");
    return fileErrorText(error, words);
}

// Lists one log; false when it cannot be read or holds no log line.
bool listLog(const QString& program, const QString& path)
{
    const auto fail = [&](const QString& message) {
        std::fprintf(stderr, "%s: %s: %s\n", qPrintable(program), qPrintable(path), qPrintable(message));
        return false;
    };
    // A log given by a link is read where the link leads.
    const Result<OpenedFile, FileError> file = openRegularFile(path, {FileAccess::Read, true, -1});
    if (!file.ok())
        return fail(logFileErrorText(file.fault()));

    LineReader reader(file->handle);
    WriteAttemptFinder finder;
    const auto print = [&finder] {
        for (const WriteAttempt& attempt : finder.takeFound())
            std::printf("%s\n", describeWriteAttempt(attempt).toLocal8Bit().constData());
    };
    bool anyLogLine = false;
    for (qint64 number = 1;; ++number) {
        const LogRead read = reader.next();
        if (read.kind == LogRead::End)
            break;
        if (read.kind == LogRead::Failed)
            return fail(logFileErrorText(read.error));
        if (read.kind == LogRead::TooLong) {
            std::fprintf(stderr, "%s: %s: line %lld is longer than %lld bytes, passed over\n",
                         qPrintable(program), qPrintable(path), number, MaxLogLineBytes);
            continue;
        }
        // Log lines are plain ASCII; Latin-1 keeps any other byte one character.
        const QString line = QString::fromLatin1(read.line);
        anyLogLine = anyLogLine || parseExchangeLogLine(line).has_value();
        finder.take(line);
        print();
    }
    finder.finish();
    print();
    if (!anyLogLine)
        return fail(QStringLiteral("no exchange log line (\"hh:mm:ss zzz;Sendhex ; DATA;\") in it"));
    return true;
}

} // namespace

int listLogWriteAttempts(const QString& program, const QStringList& paths)
{
    bool allListed = true;
    for (int i = 0; i < paths.size(); ++i) {
        if (paths.size() > 1) {
            std::printf("%s== %s ==\n", i > 0 ? "\n" : "", qPrintable(paths[i]));
            std::fflush(stdout);
        }
        allListed = listLog(program, paths[i]) && allListed;
        std::fflush(stdout);
    }
    return allListed ? 0 : 2;
}

} // namespace Vorquell
