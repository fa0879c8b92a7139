// SPDX-License-Identifier: GPL-3.0-or-later
// Many writes through the real window in one process, against the simulated writer on a pty,
// with a fault drawn at random for each write and an unplug and replug every 500 writes. Prints
// the pace, every outcome the window showed against what was injected, and the growth of
// memory and open files. Exit status 1 when the window's outcomes and the faults disagree.
#include "bench/simulatedline.h"
#include "link/timedexchange.h"
#include "protocol/protocolconstants.h"
#include "system/testing/resourcelimits.h"
#include "tests/app/formfixture.h"
#include "vorquellversion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

using namespace Vorquell;

using namespace std::chrono_literals;

namespace {

// The outcomes are compared as whole texts, so these must match the window's wording character for
// character; one changed character there makes every write that ends in that message a
// disagreement.
const QString Written = QString::fromUtf8("生成母卡执行成功");
const QString Failed = QString::fromUtf8("生成母卡执行失败");
const QString FailedError = QString::fromUtf8("生成母卡执行失败error");

// What the window shows of a write: its message, what panel 3 read when the message came up
// (blanked before every write, so that "unchanged" shows as empty), and whether the generate
// button was enabled by then.
struct Shown
{
    QString message;
    QString panel;
    // Table entries that give only a message and a panel text get true here; of the faults below,
    // silence alone expects the button to come back after the message.
    bool enabledFirst = true;

    // This text is both the test for equality and the key of the two outcome counts, so a field
    // added to Shown is not checked until it appears here. The three values go in with one arg
    // call, which leaves a "%2" inside a message from being replaced in turn.
    QString text() const
    {
        return QStringLiteral("\"%1\", panel 3 %2, button %3 the message")
            .arg(message, panel.isEmpty() ? QStringLiteral("unchanged") : '"' + panel + '"',
                 enabledFirst ? QStringLiteral("enabled before") : QStringLiteral("enabled after"));
    }
};

struct Fault
{
    const char* name;
    // Share of the draws out of 1000. The entries below add up to 1000: 815 + 50 + 45 + 45 + 15 +
    // 15 + 15. Raising one means lowering another, or the tail of the table is drawn less often
    // than it says.
    int perMille;
    int waits; // waits the write runs, each up to its 1500 ms limit
    // Changes a fresh copy of the plain behaviour, so a fault lasts for one write. Its random
    // figures come from the generator that also draws the faults, so one seed fixes both.
    std::function<void(WriterBehaviour&, QRandomGenerator&)> apply;
    Shown expected;
};

const std::vector<Fault>& faults()
{
    // Built on the first call and kept to the end of the process, which is why draw() can hand out
    // references into it.
    static const std::vector<Fault> all = {
        {"none", 815, 3, [](WriterBehaviour&, QRandomGenerator&) {}, {Written, Written}},
        {"split reply",
         50,
         3,
         [](WriterBehaviour& b, QRandomGenerator& r) {
             // The upper bound is exclusive: the gap is 1 to 299 ms, well inside the 1500 ms of a
             // wait, so the write must still succeed.
             b.splitReplyGap = std::chrono::milliseconds(r.bounded(1, 300));
         },
         {Written, Written}},
        {"failure result FF",
         45,
         3,
         [](WriterBehaviour& b, QRandomGenerator&) { b.goodResult = Protocol::ResultFailed; },
         {Failed, Failed}},
        {"unknown result",
         45,
         3,
         [](WriterBehaviour& b, QRandomGenerator& r) {
             // Gives 1 to 254, leaving out both 0 and 255.
             b.goodResult = static_cast<quint8>(r.bounded(1, 255));
         },
         {FailedError, Failed}},
        {"short reply",
         15,
         3,
         [](WriterBehaviour& b, QRandomGenerator&) { b.shortReply = true; },
         {Failed, Failed}},
        {"silence",
         15,
         1,
         [](WriterBehaviour& b, QRandomGenerator&) { b.silent = true; },
         {Failed, QString(), false}},
        {"late start byte",
         15,
         2,
         [](WriterBehaviour& b, QRandomGenerator& r) {
             // 1600 to 1899 ms, past the 1500 ms limit: the second wait runs out and the third
             // never starts, hence two waits. The byte still arrives afterwards, and writeOnce()
             // has to let it pass.
             b.startDelay = std::chrono::milliseconds(r.bounded(1600, 1900));
         },
         {Failed, QString()}},
    };
    return all;
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: 2560 pages of 4096 bytes make 10
    // MB. An unreadable or short file gives 0.
    return fields.size() > 1 ? fields[1].toDouble() * memoryPageSize() / (1024.0 * 1024.0) : 0;
}

int openFiles()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

struct Tally
{
    int injected = 0;
    int agreed = 0;
    double longestMs = 0;
};

// Runs the whole soak as a chain of steps on the main event loop. start() plugs in and takes the
// baselines, then next() picks a write, a replug or the end, and each write or replug arranges the
// following next() itself. One step is under way at a time, so the fault set on the writer belongs
// to exactly one write. A path that forgets to call next() leaves the program idling for good.
class Soak : public QObject
{
public:
    Soak(int writes, int replugEvery, int baud, quint32 seed)
        : m_writes(writes), m_replugEvery(replugEvery), m_baud(baud), m_seed(seed), m_random(seed)
    {
    }

    void start()
    {
        // Must run inside the event loop: an exit() called before exec() has no effect.
        if (!plugIn()) {
            std::fprintf(stderr, "soak: the window did not open COM1 on the simulated writer\n");
            QCoreApplication::exit(1);
            return;
        }
        // Baselines are taken with the port already open, so the cost of the first opening is not
        // counted as growth.
        m_startMB = residentMB();
        m_startFiles = openFiles();
        m_clock.start();
        QTimer::singleShot(0, this, [this] { next(); });
    }

private:
    WriterBehaviour plain() const
    {
        WriterBehaviour b;
        b.baud = m_baud;
        return b;
    }

    // A new pty with the writer on it, COM1 pointed at it, opened through the window.
    bool plugIn()
    {
        m_line = std::make_unique<SimulatedLine>(plain());
        if (!m_line->isValid())
            return false;
        const QString com1 = m_f.dir.filePath(QStringLiteral("COM1"));
        // Clears the entry of the line before, so attach() starts without one. On the first
        // plug-in there is nothing to remove, and the result is ignored. If the entry is a
        // symbolic link, the link goes and not its target.
        QFile::remove(com1);
        m_f.attach(1, m_line->serialEnd());
        m_f.choosePort(1);
        m_f.clickOpen();
        return m_f.form->property("PortReady").toBool();
    }

    void next()
    {
        // Tested before the replug, so none follows the last write: 10000 writes with a replug
        // every 500 make 19 replugs, not 20.
        if (m_done == m_writes) {
            finish();
            return;
        }
        // After a replug next() comes back with the same m_done, and the count keeps it from
        // replugging again. At 500 writes, 0 < 1 replugs; on the return 1 < 1 is false and write
        // 501 runs.
        if (m_done > 0 && m_done % m_replugEvery == 0 && m_replugs < m_done / m_replugEvery) {
            replug();
            return;
        }
        writeOnce();
    }

    void replug()
    {
        // Counted before the outcome is known, so a failed replug is not repeated at the same
        // point.
        ++m_replugs;
        m_line->unplug();
        // The window has to notice the loss by itself within 3 s. If it does not, nothing is
        // plugged in and the replug counts as failed.
        waitUntil([this] { return !m_f.form->property("PortReady").toBool(); }, 3000,
                  [this](bool lost) {
                      if (!lost || !plugIn())
                          ++m_failedReplugs;
                      // The first replug has exercised opening and losing a line once, so growth
                      // from here on leaves out what those allocate a single time.
                      if (m_replugs == 1)
                          m_warmMB = residentMB();
                      next();
                  });
    }

    void writeOnce()
    {
        const Fault& fault = draw();
        WriterBehaviour behaviour = plain();
        fault.apply(behaviour, m_random);
        m_line->writer().setBehaviour(behaviour);
        control<TStatusBar>(m_f.form, "StatusBar1")->setPanelText(3, QString());
        m_f.boxes->shown.clear();

        // Marks where this write's log lines begin, so a disagreement can quote them alone.
        const qsizetype logLinesBefore = m_f.form->session().LogLines().size();
        QElapsedTimer write;
        write.start();
        m_f.form->Action_BuidCardExecute();
        const double ms = write.nsecsElapsed() / 1e6;

        Tally& tally = m_tallies[fault.name];
        ++tally.injected;
        tally.longestMs = std::max(tally.longestMs, ms);
        if (ms > m_longestMs) {
            m_longestMs = ms;
            m_longestFault = fault.name;
        }
        // Example: a silent write of 1504 ms ran one wait and is 4 ms past its limit; a good one
        // of 100 ms ran three and gives 100 - 4500 = -4400. The largest figure is kept.
        m_pastLimitsMs = std::max(m_pastLimitsMs, ms - fault.waits * ms1500());
        ++m_expected[fault.expected.text()];
        // Stands when there was no message or more than one. No expected text has this form, so
        // such a write disagrees.
        QString shown = QStringLiteral("%1 messages").arg(m_f.boxes->shown.size());
        if (m_f.boxes->shown.size() == 1) {
            const RecordingBoxes::Shown& box = m_f.boxes->shown.first();
            shown = Shown{box.text, box.resultPanel, box.generateEnabled}.text();
        }
        ++m_shown[shown];
        // Only the first ten disagreements are kept in detail, which bounds the report and its
        // memory; the counts still include the rest.
        if (shown == fault.expected.text()) {
            ++tally.agreed;
        } else if (m_disagreements.size() < 10) {
            // The window's log of the write: card key and password digits are masked there.
            m_disagreements
                << QStringLiteral("write %1 (%2, after %3): %4\n    %5")
                       .arg(m_done + 1)
                       .arg(
                           fault.name, m_previousFault, shown,
                           m_f.form->session().LogLines().mid(logLinesBefore).join(QStringLiteral("\n    ")));
        }
        // Set only now, because the disagreement above names the fault of the write before.
        m_previousFault = fault.name;
        ++m_done;

        // A start byte sent after the window gave up must not fall into the next write's probe,
        // as it would for an operator who pressed again at that moment: wait until the window
        // has taken it.
        if (behaviour.startDelay > 0ms) {
            // The outcome of this wait is ignored: if the byte is not seen within 3 s, the run
            // goes on all the same.
            waitUntil([this] { return m_f.form->session().RecvBuffer().endsWith(char(Protocol::StartByte)); },
                      3000, [this](bool) { next(); });
            return;
        }
        // Through a timer and not by a direct call, which would nest every write inside the one
        // before and deepen the stack for the whole run.
        QTimer::singleShot(0, this, [this] { next(); });
    }

    static double ms1500()
    {
        // Follows the default limit in WaitLimits, whatever the name says, while the waits in the
        // fault table are counts of that limit.
        return std::chrono::duration<double, std::milli>(Vorquell::WaitLimits{}.limit).count();
    }

    const Fault& draw()
    {
        // Walks the table, taking off each share passed. A pick of 880 leaves 65 after "none" and
        // 15 after "split reply"; 15 < 45 picks "failure result FF".
        int pick = int(m_random.bounded(1000));
        for (const Fault& fault : faults()) {
            if (pick < fault.perMille)
                return fault;
            pick -= fault.perMille;
        }
        return faults().front();
    }

    // Polls from the main loop, so the window and the writer go on meanwhile.
    void waitUntil(std::function<bool()> done, int limitMs, std::function<void(bool)> then)
    {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // The function holds a shared pointer to itself to be able to schedule itself again; that
        // cycle would never be freed unless broken at the end.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, done, limitMs, then, clock, poll] {
            if (done() || clock->elapsed() > limitMs) {
                // Asked a second time, which tells success from a timeout, so done must be free of
                // side effects.
                const bool ok = done();
                *poll = nullptr; // breaks the cycle
                then(ok);
                return;
            }
            QTimer::singleShot(5, this, *poll);
        };
        // The timer runs its own copy of the function. That copy keeps the captures alive after
        // the stored one is cleared, so then can still be called; running the stored one directly
        // would destroy it in the middle of its own call.
        QTimer::singleShot(5, this, *poll);
    }

    void finish()
    {
        const double minutes = m_clock.elapsed() / 60000.0;
        const double endMB = residentMB();
        const int endFiles = openFiles();
        std::printf("soak: %d writes in %.1f min, %.0f writes per minute (%s, seed %u)\n", m_done, minutes,
                    m_done / minutes,
                    m_baud > 0 ? qPrintable(QStringLiteral("line paced at %1 baud").arg(m_baud))
                               : "unpaced line",
                    m_seed);

        std::printf("\n%-20s %9s %22s %14s\n", "fault injected", "writes", "shown as it should be",
                    "longest write");
        bool agree = true;
        for (const Fault& fault : faults()) {
            // A fault that was never drawn gets an empty tally here, and 0 of 0 counts as
            // agreement.
            const Tally& t = m_tallies[fault.name];
            agree = agree && t.agreed == t.injected;
            std::printf("%-20s %9d %22d %11.1f ms\n", fault.name, t.injected, t.agreed, t.longestMs);
        }

        std::printf("\n%9s %9s  outcome as the window shows it\n", "expected", "shown");
        // Merges both counts by text; a text found on one side only keeps 0 on the other. Two
        // writes with swapped outcomes would leave these rows equal, so the verdict also needs the
        // tallies per fault.
        std::map<QString, std::pair<int, int>> rows;
        for (const auto& [text, count] : m_expected)
            rows[text].first = count;
        for (const auto& [text, count] : m_shown)
            rows[text].second = count;
        for (const auto& [text, counts] : rows) {
            agree = agree && counts.first == counts.second;
            std::printf("%9d %9d  %s\n", counts.first, counts.second, qPrintable(text));
        }
        for (const QString& line : m_disagreements)
            std::printf("%s\n", qPrintable(line));
        std::printf("verdict: %s\n", agree
                                         ? "the window's outcomes agree with the faults injected"
                                         : "DISAGREE: the window showed outcomes the faults do not explain");

        std::printf("\nunplugged and replugged: %d times, %d failed to reopen through the open command\n",
                    m_replugs, m_failedReplugs);
        // The exchange log keeps every line of the run in memory by design.
        qsizetype logBytes = 0;
        // An estimate: two bytes for each UTF-16 unit and a flat 32 bytes per line for the
        // string's own overhead.
        for (const QString& line : m_f.form->session().LogLines())
            logBytes += line.size() * 2 + 32;
        const double logMB = logBytes / (1024.0 * 1024.0);
        std::printf(
            "resident memory: %.2f MB at the start, %.2f MB after the first replug, %.2f MB at the end: "
            "growth %.2f MB over the run (goal < 2 MB), %.2f MB from the first replug; about %.2f MB "
            "of it are the %lld exchange log lines kept in memory\n",
            m_startMB, m_warmMB, endMB, endMB - m_startMB, m_replugs > 0 ? endMB - m_warmMB : 0.0, logMB,
            static_cast<long long>(m_f.form->session().LogLines().size()));
        std::printf("open file descriptors: %d at the start, %d at the end: growth %d (goal 0)\n",
                    m_startFiles, endFiles, endFiles - m_startFiles);
        std::printf("longest write: %.1f ms (%s); a write outlasted the limits of the waits it ran (1500 ms "
                    "each) by at most %.1f ms (goal: never past them)\n",
                    m_longestMs, m_longestFault, std::max(0.0, m_pastLimitsMs));
        // Outcomes and replugs decide the status. The goals for memory, descriptors and time are
        // only printed.
        QCoreApplication::exit(agree && m_failedReplugs == 0 ? 0 : 1);
    }

    const int m_writes;
    const int m_replugEvery;
    const int m_baud;
    const quint32 m_seed;
    QRandomGenerator m_random;
    FormFixture m_f{FormFixture::Marker::None, FormFixture::RealLimits}; // the waits the window runs
    // Declared after the window's fixture, so it is destroyed first, while the window still
    // exists.
    std::unique_ptr<SimulatedLine> m_line;
    int m_done = 0;
    int m_replugs = 0;
    int m_failedReplugs = 0;
    std::map<QString, Tally> m_tallies;
    std::map<QString, int> m_expected;
    std::map<QString, int> m_shown;
    QStringList m_disagreements;
    const char* m_previousFault = "nothing";
    double m_longestMs = 0;
    const char* m_longestFault = "";
    // Far below any real figure, so the first write replaces it; the report shows a negative
    // result as 0.
    double m_pastLimitsMs = -1e9;
    double m_startMB = 0;
    double m_warmMB = 0;
    int m_startFiles = 0;
    QElapsedTimer m_clock;
};

int positive(const QCommandLineParser& parser, const QCommandLineOption& option, int min)
{
    // The least value accepted is min, which is 0 for the baud rate and the seed. Text that is no
    // number, or one too large for an int, is refused with status 2 before any write.
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < min) {
        std::fprintf(stderr, "soak: --%s wants a whole number from %d, not '%s'\n",
                     qPrintable(option.names().first()), min, qPrintable(parser.value(option)));
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    // Nothing is looked at: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VORQUELL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes master cards through the real window against the simulated writer, with random faults.\n"
        "Exit status: 0 when every outcome agrees with the fault injected, 1 when not, 2 on a bad option."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption writes("writes", QStringLiteral("Number of writes (10000)."), "N", "10000");
    const QCommandLineOption replug(
        "replug-every", QStringLiteral("Unplug and replug after every N writes (500)."), "N", "500");
    const QCommandLineOption baud("baud", QStringLiteral("Line speed to pace at, 0 for none (9600)."), "N",
                                  "9600");
    const QCommandLineOption seed("seed", QStringLiteral("Seed of the fault draw (random)."), "N");
    parser.addOptions({writes, replug, baud, seed});
    // parse() and not process(), which would end with status 1 on a bad option, the status that
    // here means a disagreement. In return, help and version must be handled by hand; both calls
    // end the program.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "soak: %s; see --help\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    // The shift keeps a random seed within 31 bits, so the seed printed in the report can be given
    // back to --seed, which is read as an int: 4000000000 becomes 2000000000.
    const quint32 seedValue =
        parser.isSet(seed) ? quint32(positive(parser, seed, 0)) : QRandomGenerator::system()->generate() >> 1;
    Soak soak(positive(parser, writes, 1), positive(parser, replug, 1), positive(parser, baud, 0), seedValue);
    QTimer::singleShot(0, &soak, [&soak] { soak.start(); });
    return app.exec();
}
