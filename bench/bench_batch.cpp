// SPDX-License-Identifier: GPL-3.0-or-later
// The headless writer: time per card over a batch of 100 against a writer that answers at once,
// as a ratio to the 60 ms floor, without an issuance record and with one on a disk (three syncs a
// card: its journal, the journal's name in its folder, and its row); and its start to its first
// probe byte, as a ratio to the window's start to first paint; and a batch on a disk whose every
// sync takes 500 ms (strace holds each back), against the floor plus the syncs' time.
#include "bench/benchutil.h"
#include "tests/support/ptypair.h"
#include "tests/tools/slowdisk.h"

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
