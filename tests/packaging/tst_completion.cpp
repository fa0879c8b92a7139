// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Loads bash-completion and the programs' completion as an interactive shell would, then
// asks the function registered for the command, as Tab does, for the words given.
const char* const Driver = R"(
source /usr/share/bash-completion/bash_completion
source "$COMPLETION"
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
registered=$(complete -p "$1") || exit 3
function=${registered#*-F }
function=${function%% *}
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

// COMMAND:TARGET:COMPONENT, every program the packages install.
const QStringList Programs = QStringLiteral(PROGRAMS).split(' ');

} // namespace

// Runs the completion script in a real bash and compares the words it offers. initTestCase builds
// a scratch folder with links to the programs and a few files, and Qt Test calls it before the
// other slots. complete() then starts a new bash in that folder for each command line, so nothing
// carries over between rows.
class TestCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void offersWhatTheWordAsksFor_data();
    void offersWhatTheWordAsksFor();
    void formatNamesAreTheProgramsOwn();
    void everyProgramIsCompleted_data();
    void everyProgramIsCompleted();

private:
    // The words offered for the command line WORDS, the cursor at the end of the last.
    QStringList complete(const QStringList& words);

    // The bin links, the profiles folder and the working directory of bash all live here; the
    // folder is removed with the test object.
    QTemporaryDir m_dir;
};

void TestCompletion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The programs by the names a user types, as the package puts them on the path.
    QVERIFY(QDir(m_dir.path()).mkpath("bin"));
    for (const QString& program : Programs) {
        const QStringList names = program.split(':');
        QVERIFY(
            QFile::link(QStringLiteral(BIN_DIR "/") + names.at(1), m_dir.filePath("bin/" + names.first())));
    }
    QVERIFY(QDir(m_dir.path()).mkpath("profiles/old"));
    for (const char* name : {"profiles/north-gate.ini", "profiles/site-keys.ini"}) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

QStringList TestCompletion::complete(const QStringList& words)
{
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The links come first on the path, so they win over copies of the programs installed on the
    // machine; the rest of the path is kept for bash's own tools.
    environment.insert("PATH", m_dir.filePath("bin") + ':' + environment.value("PATH"));
    environment.insert("COMPLETION", QStringLiteral(COMPLETION_FILE));
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(m_dir.path());
    // With -c, the argument after the script becomes $0, so the words start at $1. For
    // vorquell-write-card, --port and an empty word, $# is 3, COMP_CWORD is 2, the current word is
    // empty and the previous one is --port.
    bash.start("bash", QStringList{"-c", QString::fromUtf8(Driver), "bash"} + words);
    if (!bash.waitForFinished(20000) || bash.exitCode() != 0) {
        qWarning("%s", bash.readAllStandardError().constData());
        // A timeout, or the driver's exit 3 when no completion is registered, must not look like
        // an empty offer, which some rows expect. This text equals no expected list.
        return {"(bash failed)"};
    }
    // printf prints one empty line even when COMPREPLY is empty; skipping empty parts turns that
    // into an empty list.
    QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The order of the offers is not tested, but expected lists have to be sorted the same way.
    offered.sort();
    return offered;
}

void TestCompletion::offersWhatTheWordAsksFor_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("offered");

    // Sorting is by text, not by number: 1, 10, 11, 12, 2 and so on to 9, then AUTO.
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    QStringList ports{"AUTO"};
    for (int n = 1; n <= 12; ++n)
        ports << QString::number(n);

    QTest::newRow("options of the program typed")
        << QStringList{"vorquell-write-card", "--p"} << QStringList{"--port", "--profile"};
    QTest::newRow("another program's options")
        << QStringList{"vorquell-writer-sim", "--s"}
        << QStringList{"--short-reply", "--silent", "--split-reply", "--start-delay"};
    QTest::newRow("window without --list-ports: no --json")
        << QStringList{"vorquell-mastercard", "--j"} << QStringList{};
    // Together with the row before, this shows that the offer depends on words earlier on the
    // line, not just on the one being typed.
    QTest::newRow("window's port listing takes --json")
        << QStringList{"vorquell-mastercard", "--list-ports", "--j"} << QStringList{"--json"};
    QTest::newRow("port: AUTO and the numbers")
        << QStringList{"vorquell-write-card", "--port", ""} << sorted(ports);
    QTest::newRow("port: AUTO by its first letter")
        << QStringList{"vorquell-write-card", "--port", "A"} << QStringList{"AUTO"};
    QTest::newRow("port: numbers by their first digit")
        << QStringList{"vorquell-write-card", "--port", "1"} << sorted({"1", "10", "11", "12"});
    // These come from the real /dev of the machine, so the row needs a system where exactly these
    // two entries begin with pt.
    QTest::newRow("port: a device path")
        << QStringList{"vorquell-write-card", "--port", "/dev/pt"} << QStringList{"/dev/ptmx", "/dev/pts"};
    QTest::newRow("format names") << QStringList{"vorquell-card-number", "--format", "aba-4"}
                                  << QStringList{"aba-4h2h10d", "aba-4h2h8d"};
    QTest::newRow("byte orders") << QStringList{"vorquell-card-number", "--byte-order", ""}
                                 << QStringList{"high-first", "low-first"};
    QTest::newRow("window languages")
        << QStringList{"vorquell-mastercard", "--lang", ""} << QStringList{"en", "zh"};
    QTest::newRow("profile: file names") << QStringList{"vorquell-write-card", "--profile", "profiles/n"}
                                         << QStringList{"profiles/north-gate.ini"};
    // The folder is expected without a trailing slash, because the driver prints the bare
    // COMPREPLY entries.
    QTest::newRow("secrets: a folder and files")
        << QStringList{"vorquell-mastercard", "--secrets", "profiles/"}
        << QStringList{"profiles/north-gate.ini", "profiles/old", "profiles/site-keys.ini"};
    QTest::newRow("hex asked: nothing offered")
        << QStringList{"vorquell-card-number", "--uid", ""} << QStringList{};
    QTest::newRow("count asked: nothing offered")
        << QStringList{"vorquell-write-card", "--count", ""} << QStringList{};
}

void TestCompletion::offersWhatTheWordAsksFor()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QCOMPARE(complete(words), offered);
}

void TestCompletion::formatNamesAreTheProgramsOwn()
{
    QProcess program;
    program.start(QStringLiteral(BIN_DIR "/vorquell-card-number"), {"--help"});
    QVERIFY(program.waitForFinished(20000));
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    // The list runs from the line starting with Formats: to the first full stop. The class [^.]
    // also matches line ends, so a wrapped list is caught whole, and simplified() then turns
    // breaks and indentation into single spaces for the split.
    const QRegularExpressionMatch formats =
        QRegularExpression(QStringLiteral("^Formats: ([^.]*)\\."), QRegularExpression::MultilineOption)
            .match(help);
    QVERIFY2(formats.hasMatch(), qPrintable(help));
    QStringList names = formats.captured(1).simplified().split(' ');
    names.sort();
    QCOMPARE(complete({"vorquell-card-number", "--format", ""}), names);
}

void TestCompletion::everyProgramIsCompleted_data()
{
    // The rows come from the package's own list, so a program added there is tested without a
    // change here.
    QTest::addColumn<QString>("command");
    for (const QString& program : Programs) {
        const QString command = program.section(':', 0, 0);
        QTest::newRow(qPrintable(command)) << command;
    }
}

// Registered by the command's name, and reading the options from that program's own --help.
void TestCompletion::everyProgramIsCompleted()
{
    QFETCH(QString, command);
    QCOMPARE(complete({command, "--vers"}), QStringList{"--version"});
}

QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
