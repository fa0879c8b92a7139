// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

namespace {

const QStringList Sections = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                              "ENVIRONMENT", "FILES",    "EXAMPLES",    "SEE ALSO"};
// Only the pages of programs that read the user's folders have it.
const QString OptionalSection = QStringLiteral("ENVIRONMENT");

struct Output
{
    // Stays -1 when the program does not start or finish in time, so a caller's comparison with 0
    // fails.
    int exitCode = -1;
    QString out;
    QString err;
};

Output run(const QString& program, const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    Output output;
    if (!process.waitForFinished(20000))
        return output;
    output.exitCode = process.exitCode();
    output.out = QString::fromUtf8(process.readAllStandardOutput());
    output.err = QString::fromUtf8(process.readAllStandardError());
    return output;
}

// The options a --help text lists: the names at the start of its indented option lines.
QStringList helpOptions(const QString& help)
{
    QStringList options;
    // An option line is indented by at least two spaces, and its names end at the next double
    // space or the line end. From "  -p, --port NAME  Text" the capture is "-p, --port NAME", so
    // options mentioned in the description are not collected.
    static const QRegularExpression line(QStringLiteral("^  +(-[^ ].*?)(?:  |$)"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression name(QStringLiteral("--?[A-Za-z][A-Za-z-]*"));
    for (auto lines = line.globalMatch(help); lines.hasNext();) {
        for (auto names = name.globalMatch(lines.next().captured(1)); names.hasNext();)
            options << names.next().captured();
    }
    return options;
}

// The text of one section of a rendered page, up to the next heading.
QString section(const QString& page, const QString& heading)
{
    // A heading is a whole line of capitals and spaces from the first column; indented body text
    // cannot match.
    const QRegularExpression headings(QStringLiteral("^[A-Z][A-Z ]+$"), QRegularExpression::MultilineOption);
    const qsizetype start = page.indexOf(
        QRegularExpression(QStringLiteral("^%1$").arg(heading), QRegularExpression::MultilineOption));
    if (start < 0)
        return {};
    // The search starts behind the heading itself, which would otherwise end its own section at
    // once. Without a next heading, the length -1 makes mid() take the rest of the page.
    const QRegularExpressionMatch next = headings.match(page, start + heading.size());
    return page.mid(start, next.hasMatch() ? next.capturedStart() - start : -1);
}

} // namespace

// Compares the built man pages with what the programs print for --help, so a page that falls
// behind its program fails. Both tests use the same rows; the Chinese one does not fetch
// helpCalls.
class TestManPages : public QObject
{
    Q_OBJECT

private slots:
    void pageListsEveryOptionOfHelp_data();
    void pageListsEveryOptionOfHelp();
    void pageKeepsTheChineseOfHelp_data() { pageListsEveryOptionOfHelp_data(); }
    void pageKeepsTheChineseOfHelp();
};

void TestManPages::pageListsEveryOptionOfHelp_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QList<QStringList>>("helpCalls");

    // Each program the package installs, run by its target's name; the window's port listing
    // has options of its own.
    for (const QString& program : QStringLiteral(PROGRAMS).split(' ')) {
        const QString page = program.section(':', 0, 0);
        const QString target = program.section(':', 1, 1);
        QList<QStringList> helpCalls{{"--help"}};
        // The test is on the target's name, not on the command the page is called after.
        if (target == "Form_Com_Prg")
            helpCalls.append(QStringList{"--list-ports", "--help"});
        QTest::newRow(qPrintable(page)) << page << target << helpCalls;
    }
}

void TestManPages::pageListsEveryOptionOfHelp()
{
    QFETCH(QString, page);
    QFETCH(QString, program);
    QFETCH(QList<QStringList>, helpCalls);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A page with Chinese is read in a locale that can show it.
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("MANWIDTH", "80");
    environment.remove("MANPAGER");
    environment.remove("PAGER");
    const Output rendered =
        run("man", {"--warnings", "-l", QStringLiteral(MAN_DIR "/%1.1.gz").arg(page)}, environment);
    QCOMPARE(rendered.exitCode, 0);
    QCOMPARE(rendered.err, QString());

    qsizetype previous = -1;
    for (const QString& heading : Sections) {
        const qsizetype at = rendered.out.indexOf(
            QRegularExpression(QStringLiteral("^%1$").arg(heading), QRegularExpression::MultilineOption));
        if (at < 0 && heading == OptionalSection)
            continue;
        QVERIFY2(at > previous, qPrintable(heading + " missing or out of order"));
        previous = at;
    }

    const QString options = section(rendered.out, "OPTIONS");
    for (const QStringList& args : helpCalls) {
        const Output help = run(QStringLiteral(BIN_DIR "/") + program, args, environment);
        QCOMPARE(help.exitCode, 0);
        const QStringList names = helpOptions(help.out);
        QVERIFY2(names.contains("--help"), qPrintable(help.out));
        for (const QString& name : names) {
            const QRegularExpression word(
                QStringLiteral("(^|[ ,])%1($|[ ,=<])").arg(QRegularExpression::escape(name)),
                QRegularExpression::MultilineOption);
            QVERIFY2(
                options.contains(word),
                qPrintable(
                    QStringLiteral("%1 of '%2 %3' is not under OPTIONS").arg(name, program, args.join(' '))));
        }
    }
}

// help2man run in a locale that cannot show Chinese writes '?' for each of its characters.
void TestManPages::pageKeepsTheChineseOfHelp()
{
    QFETCH(QString, page);
    QFETCH(QString, program);

    // The unrendered page is read here, as man would refill its lines and could break a run of
    // Chinese in two.
    QFile source(QStringLiteral(MAN_DIR "/%1.1").arg(page));
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    const QString text = QString::fromUtf8(source.readAll());
    const Output help =
        run(QStringLiteral(BIN_DIR "/") + program, {"--help"}, QProcessEnvironment::systemEnvironment());
    QCOMPARE(help.exitCode, 0);

    // Covers ideographs with their punctuation, and the full-width forms.
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]+"));
    if (!help.out.contains(chinese))
        return;
    // Two question marks in a row are taken as lost characters; a single one may be ordinary
    // punctuation. The pattern takes the whole line, for the failure message.
    const QRegularExpressionMatch lost = QRegularExpression(QStringLiteral(".*\\?\\?.*")).match(text);
    QVERIFY2(!lost.hasMatch(), qPrintable(lost.captured()));
    // Each unbroken run of Chinese in the help has to appear unbroken on the page as well.
    for (auto runs = chinese.globalMatch(help.out); runs.hasNext();) {
        const QString run = runs.next().captured();
        QVERIFY2(text.contains(run), qPrintable(run + " of --help is not on the page"));
    }
}

QTEST_GUILESS_MAIN(TestManPages)
#include "tst_manpages.moc"
