// SPDX-License-Identifier: GPL-3.0-or-later
// The headless writer: time per card over a batch of 100 against a writer that answers at once,
// as a ratio to the 60 ms floor, without an issuance record and with one on a disk (three syncs a
// card: its journal, the journal's name in its folder, and its row); and its start to its first
// probe byte, as a ratio to the window's start to first paint; and a batch on a disk whose every
// sync takes 500 ms (strace holds each back), against the floor plus the syncs' time; and a start
// that recovers an interrupted card from a record of 1,000,000 rows, its peak memory and its time
// to the first probe byte, against a plain start with the same record.
#include "bench/benchutil.h"
#include "tests/support/ptypair.h"
#include "tests/tools/faultydisk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace Vorquell;

using namespace bench;

namespace {

constexpr int Cards = 100;

// The headless writer in a program directory of its own.
QString installCopy(const QTemporaryDir& dir)
{
    const QString program = dir.filePath("vorquell-write-card");
    QFile::copy(WRITE_CARD_PATH, program);
    return program;
}

QDateTime cardTime(const QByteArray& jsonLine)
{
    return QDateTime::fromString(QJsonDocument::fromJson(jsonLine).object().value("time").toString(),
                                 Qt::ISODateWithMs);
}

// Milliseconds per card, or a negative figure when a card was not written.
double perCard(const QString& program, const QString& simulator, const QTemporaryDir& dir,
               const QStringList& options = {}, int cards = Cards, const QStringList& wrapper = {})
{
    // Its lines are not read here: a full pipe would stop it.
    QProcess sim;
    sim.setStandardOutputFile(QProcess::nullDevice());
    sim.start(simulator, {"--link", dir.filePath("COM1")});
    for (int i = 0; i < 300 && !QFileInfo(dir.filePath("COM1")).isSymLink(); ++i)
        idle(10);
    QProcess batch;
    const QStringList arguments = QStringList{"--profile",   dir.filePath("bench.ini"),
                                              "--count",     QString::number(cards),
                                              "--no-prompt", "--json",
                                              "--port",      "1"} +
                                  options;
    if (wrapper.isEmpty())
        batch.start(program, arguments);
    else
        batch.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
    batch.waitForFinished(180000);
    sim.terminate();
    sim.waitForFinished(3000);
    const QList<QByteArray> lines = batch.readAllStandardOutput().trimmed().split('\n');
    if (batch.exitCode() != 0 || lines.size() != cards) {
        std::fprintf(stderr, "batch: exit %d after %lld cards: %s\n", batch.exitCode(),
                     static_cast<long long>(lines.size()), lines.last().constData());
        return -1;
    }
    return cardTime(lines.first()).msecsTo(cardTime(lines.last())) / double(cards - 1);
}

// From the start of the process to the probe byte on the line.
double startToProbe(const QString& program, const QTemporaryDir& dir)
{
    PtyPair line;
    QFile::remove(dir.filePath("COM1"));
    QFile::link(line.slavePath(), dir.filePath("COM1"));
    QProcess process;
    QEventLoop loop;
    QObject::connect(&line, &PtyPair::bytesReceived, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    process.start(program, {"--profile", dir.filePath("bench.ini"), "--no-prompt", "--port", "1"});
    loop.exec();
    const double ms = msSince(start);
    process.kill();
    process.waitForFinished(3000);
    return line.received().isEmpty() ? -1 : ms;
}

struct StartFigures
{
    double toProbe = -1;  // ms from the start to the probe byte on the line
    double toReport = -1; // ms to its report of a recovered card, when it made one
    qint64 peakKb = -1;   // the most memory it held by then (VmHWM)
};

// The program's peak memory so far, from /proc.
qint64 peakMemoryKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A start with this record, up to its first probe byte.
StartFigures startWithRecord(const QString& program, const QTemporaryDir& dir, const QString& record)
{
    PtyPair line;
    QFile::remove(dir.filePath("COM1"));
    QFile::link(line.slavePath(), dir.filePath("COM1"));
    QProcess process;
    QEventLoop loop;
    StartFigures figures;
    const auto start = Clock::now();
    QObject::connect(&line, &PtyPair::bytesReceived, &loop, [&] {
        figures.toProbe = msSince(start);
        figures.peakKb = peakMemoryKb(process.processId());
        loop.quit();
    });
    QByteArray said;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        said += process.readAllStandardError();
        if (figures.toReport < 0 && said.contains("of an earlier run"))
            figures.toReport = msSince(start);
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    process.start(program,
                  {"--profile", dir.filePath("bench.ini"), "--no-prompt", "--port", "1", "--issued", record});
    loop.exec();
    process.kill();
    process.waitForFinished(3000);
    return figures;
}

// A record of `rows` rows like the two a batch left in `record`, and a journal of a card begun
// after them that a killed run left behind.
bool growRecord(const QString& record, int rows)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2)
        return false;
    const QByteArray row = lines.at(1) + '\n';
    const QByteArray rest = row.mid(row.indexOf(','));
    QByteArray block;
    for (int card = 3; card <= rows; ++card) {
        block += QByteArray::number(card) + rest;
        if (block.size() > (1 << 20) || card == rows) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    QByteArray intent = row;
    intent.replace(",written,00,", ",interrupted,,");
    const QByteArray time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    intent.replace(intent.indexOf(",2") + 1, time.size(), time);
    // Written to the disk now, or the recovery's first sync would pay for it.
    const Result<OpenedFile, FileError> written = openRegularFile(record, {FileAccess::Append});
    if (!file.flush() || !written.ok() || !syncData(written->handle).ok())
        return false;
    QFile journal(record + ".pending.1.bench");
    return journal.open(QIODevice::WriteOnly) && journal.write(lines.at(0) + '\n' + intent) > 0;
}

// The file system a folder is on, as `stat -f` names it ("ext2/ext3", "tmpfs").
QString fileSystemOf(const QString& folder)
{
    QProcess stat;
    stat.start("stat", {"-f", "-c", "%T", folder});
    stat.waitForFinished(5000);
    return QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
}

// Where the record goes: VORQUELL_BENCH_RECORD_DIR, else /var/tmp, which outlives a restart and
// so is on a disk where /tmp may be a tmpfs.
QString recordFolder()
{
    const QString chosen = qEnvironmentVariable("VORQUELL_BENCH_RECORD_DIR");
    return chosen.isEmpty() ? QStringLiteral("/var/tmp") : chosen;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString program = installCopy(dir);
    QFile profile(dir.filePath("bench.ini"));
    if (!profile.open(QIODevice::WriteOnly) || profile.write("[profile]\nname=bench\n") < 0)
        return 1;
    profile.close();
    const double card = perCard(program, WRITER_SIM_PATH, dir);
    if (card < 0)
        return 1;
    std::printf(
        "batch: %d cards with --no-prompt, %.2f ms a card against the 60 ms floor (ratio %.3f, goal <= "
        "1.05)\n",
        Cards, card, card / 60.0);

    const QTemporaryDir recordDir(recordFolder() + "/vorquell-bench-XXXXXX");
    const double recorded =
        perCard(program, WRITER_SIM_PATH, dir, {"--issued", recordDir.filePath("issued.csv")});
    if (!recordDir.isValid() || recorded < 0)
        return 1;
    std::printf("batch: the same with --issued in %s (%s), %.2f ms a card (ratio %.3f, goal <= 1.05)\n",
                qPrintable(recordDir.path()), qPrintable(fileSystemOf(recordDir.path())), recorded,
                recorded / 60.0);

    // Three syncs a card, each held back 500 ms: the card's time is the floor and the syncs'.
    constexpr int SlowCards = 10;
    constexpr double SyncMs = 500;
    const QStringList slowSyncs = slowSyncPrefix(std::chrono::milliseconds(int(SyncMs)));
    if (slowSyncs.isEmpty()) {
        std::fprintf(stderr, "batch: strace cannot trace here\n");
        return 1;
    }
    const double slow = perCard(program, WRITER_SIM_PATH, dir, {"--issued", recordDir.filePath("slow.csv")},
                                SlowCards, slowSyncs);
    if (slow < 0)
        return 1;
    std::printf("batch: %d cards with every sync taking %.0f ms, %.1f ms a card against the floor and "
                "three syncs, %.0f ms (ratio %.3f, no card failed)\n",
                SlowCards, SyncMs, slow, 60 + 3 * SyncMs, slow / (60 + 3 * SyncMs));

    // One card makes the record's first row; the rest are copies of it.
    constexpr int Rows = 1'000'000;
    const QString large = recordDir.filePath("large.csv");
    if (perCard(program, WRITER_SIM_PATH, dir, {"--issued", large}, 2) < 0 || !growRecord(large, Rows))
        return 1;
    const StartFigures recovering = startWithRecord(program, dir, large);
    const StartFigures plain = startWithRecord(program, dir, large);
    if (recovering.toProbe < 0 || recovering.toReport < 0 || plain.toProbe < 0) {
        std::fprintf(stderr, "batch: no probe byte came after the start with a large record\n");
        return 1;
    }
    std::printf(
        "batch: a start with a record of %d rows (%.0f MB) that recovers a card: peak %.1f MB, %.1f ms "
        "to its report, %.1f ms to the first probe byte (on the recovered card's device only once the line "
        "has been quiet for 1.75 s); a plain "
        "start with it: peak %.1f MB, %.1f ms to the first probe byte\n",
        Rows, QFileInfo(large).size() / 1e6, recovering.peakKb / 1024.0, recovering.toReport,
        recovering.toProbe, plain.peakKb / 1024.0, plain.toProbe);

    const QString firstPaint = QCoreApplication::applicationDirPath() + "/firstpaint";
    startToProbe(program, dir); // warm the caches
    startToPaint(firstPaint, "form");
    std::vector<double> probe, paint;
    for (int i = 0; i < 10; ++i) {
        probe.push_back(startToProbe(program, dir));
        paint.push_back(startToPaint(firstPaint, "form"));
    }
    if (*std::min_element(probe.begin(), probe.end()) < 0) {
        std::fprintf(stderr, "batch: no probe byte came\n");
        return 1;
    }
    const double p = median(probe);
    const double w = median(paint);
    std::printf(
        "batch: start to first probe byte %.1f ms, window's start to first paint %.1f ms (ratio %.2f, goal "
        "<= 0.5)\n",
        p, w, p / w);
    return 0;
}
