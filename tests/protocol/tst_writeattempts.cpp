// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/configframe.h"
#include "protocol/configrecord.h"
#include "protocol/exchangelogline.h"
#include "protocol/writeattempts.h"
#include "tests/support/recordfixtures.h"

#include <QTest>

using namespace Vorquell;
using namespace Vorquell::Fixtures;

// Checks how the log of an exchange is read back into attempts at writing a card.
// parseExchangeLogLine takes one line apart, and findWriteAttempts goes through the lines in order
// and gives each attempt a time, an outcome, a result and the record that was sent. A probe
// answered by a single 06 is no attempt by itself, but a failed probe is one, and so is a frame
// whose answers break off. Lines that do not parse are passed over, so several runs can stand in
// one log.
class TestWriteAttempts : public QObject
{
    Q_OBJECT

private slots:
    void logLinesAreReadExactly_data();
    void logLinesAreReadExactly();
    void attemptsAndOutcomes_data();
    void attemptsAndOutcomes();
    void attemptCarriesTheLoggedRecord();
};

void TestWriteAttempts::logLinesAreReadExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("data");
    QTest::newRow("probe") << "14:05:09 047;Sendhex ; 02;" << true << true << "02";
    // The parser wants the word spelled exactly so, and Receivehex is refused further down.
    // Neither the closing semicolon nor the line end becomes part of the data.
    QTest::newRow("reply with CRLF") << "14:05:09 078;Recevhex ; 02 00 20 22 03;\r\n"
                                     << true << false << "02 00 20 22 03";
    QTest::newRow("no blank after the direction") << "14:05:09 047;Sendhex; 02;" << false << false << "";
    QTest::newRow("other direction word") << "14:05:09 047;Receivehex ; 06;" << false << false << "";
    QTest::newRow("time without milliseconds") << "14:05:09;Sendhex ; 02;" << false << false << "";
    QTest::newRow("no terminator") << "14:05:09 047;Sendhex ; 02" << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
}

void TestWriteAttempts::logLinesAreReadExactly()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, sent);
    QFETCH(QString, data);
    const auto parsed = parseExchangeLogLine(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        // The first twelve characters are the clock time, a blank and three digits of
        // milliseconds, as in 14:05:09 047. A refused line has no fields to read, hence the
        // condition.
        QCOMPARE(parsed->time, text.left(12));
        QCOMPARE(parsed->sent, sent);
        QCOMPARE(parsed->data, data);
    }
}

void TestWriteAttempts::attemptsAndOutcomes_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected"); // "time outcome result"

    const QStringList opened = probeLines("10:00:00 000", "06");
    QTest::newRow("port opened, card written")
        << opened + writeLines(1, 6) << QStringList{"10:01:00 000 written 00"};
    // The result is the second byte of the reply, FF and 01 here. It is kept even when the outcome
    // is unknown.
    QTest::newRow("write failed and unknown result")
        << writeLines(1, 6, "02 FF 20 DD 03") + writeLines(2, 6, "02 01 20 21 03 7F")
        << QStringList{"10:01:00 000 write-failed FF", "10:02:00 000 unknown-result 01"};
    // The first card stops after three lines, and the lines of the next card must not be taken as
    // its answers.
    QTest::newRow("no start byte, then the next card")
        << writeLines(1, 3) + writeLines(2, 6)
        << QStringList{"10:01:00 000 no-start-byte", "10:02:00 000 written 00"};
    QTest::newRow("no result at the end of the log")
        << writeLines(1, 5) << QStringList{"10:01:00 000 no-result"};
    QTest::newRow("probe unanswered, answered wrongly, answered twice")
        << probeLines("10:00:01 000") + probeLines("10:00:03 000", "15") + probeLines("10:00:05 000", "06 06")
        << QStringList{"10:00:01 000 probe-failed", "10:00:03 000 probe-failed", "10:00:05 000 probe-failed"};
    QTest::newRow("search: silent port, then the writer")
        << probeLines("10:00:01 000") + opened << QStringList{"10:00:01 000 probe-failed"};
    // An attempt otherwise has the time of its probe, which would be 000. Without the first two
    // lines the frame comes first, at 032.
    QTest::newRow("frame without a probe before it takes the frame's time")
        << writeLines(1, 6).mid(2) << QStringList{"10:01:00 032 written 00"};
    // The last of the foreign lines looks like a probe but has no blank after Sendhex, so it does
    // not parse and adds no failed probe.
    QTest::newRow("two runs appended, blank and foreign lines between")
        << writeLines(1, 6) + QStringList{"", "not a log line", "10:01:30 000;Sendhex; 02;"} + opened +
               writeLines(2, 6)
        << QStringList{"10:01:00 000 written 00", "10:02:00 000 written 00"};
    QStringList crlf = writeLines(1, 6) + writeLines(2, 6);
    for (QString& l : crlf)
        l += "\r\n";
    QTest::newRow("CRLF lines") << crlf << QStringList{"10:01:00 000 written 00", "10:02:00 000 written 00"};
    QTest::newRow("port opened, nothing written") << opened << QStringList{};
}

void TestWriteAttempts::attemptsAndOutcomes()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QStringList found;
    // An outcome without a result leaves a blank at the end, which trimmed() removes so that the
    // text matches the row.
    for (const WriteAttempt& a : findWriteAttempts(lines))
        found << (a.time + ' ' + cardOutcomeName(a.outcome) + ' ' + a.result).trimmed();
    QCOMPARE(found, expected);
}

void TestWriteAttempts::attemptCarriesTheLoggedRecord()
{
    const QList<WriteAttempt> attempts = findWriteAttempts(writeLines(1, 6) + probeLines("10:02:00 000"));
    QCOMPARE(attempts.size(), 2);
    QByteArray masked = Mode1Record;
    // The key and the password are expected as zero bytes of unchanged length, so the fields after
    // them keep their offsets.
    masked.replace(RecordOffset::CardKey, 6, QByteArray(6, '\0'));
    masked.replace(RecordOffset::ConfigPassword, 4, QByteArray(4, '\0'));
    QCOMPARE(attempts.at(0).record, masked);
    // The second attempt is a probe without an answer, so no frame followed and there is no record
    // to carry.
    QVERIFY(attempts.at(1).record.isEmpty());
}

QTEST_GUILESS_MAIN(TestWriteAttempts)
#include "tst_writeattempts.moc"
