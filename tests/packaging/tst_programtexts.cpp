// SPDX-License-Identifier: GPL-3.0-or-later
// The texts written by hand that name every command-line program: the software centre's
// metainfo and the tools package's description. A program added to or taken from the one list
// must be named there too, and nothing else.
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The packages' own names, which these texts name beside the programs.
const QStringList PackageNames = {QStringLiteral("vorquell-mastercard"),
                                  QStringLiteral("vorquell-mastercard-tools")};

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The commands of the tools package, in the list's order.
QStringList toolCommands()
{
    QStringList commands;
    for (const QString& program : QStringLiteral(PROGRAMS).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList fields = program.split(QLatin1Char(':'));
        if (fields.value(2) == QStringLiteral("tools"))
            commands.append(fields.at(0));
    }
    return commands;
}

QStringList commandsNamedIn(const QString& text)
{
    QStringList named;
    static const QRegularExpression command(QStringLiteral("\\bvorquell-[a-z]+(?:-[a-z]+)*"));
    for (auto found = command.globalMatch(text); found.hasNext();) {
        const QString name = found.next().captured();
        if (!PackageNames.contains(name) && !named.contains(name))
            named.append(name);
    }
    return named;
}

// The metainfo's list of the programs that come with the window.
QString metainfoToolList()
{
    const QString text =
        readText(QStringLiteral(SOURCE_DIR "/packaging/com.vorquell.MasterCardWriter.metainfo.xml.in"));
    const qsizetype start = text.indexOf(QStringLiteral("<ul>"));
    return start < 0 ? QString() : text.mid(start, text.indexOf(QStringLiteral("</ul>"), start) - start);
}

// The tools package's paragraph of debian/control, up to the next package.
QString controlToolsParagraph()
{
    const QString text = readText(QStringLiteral(SOURCE_DIR "/debian/control"));
    const qsizetype start = text.indexOf(QStringLiteral("Package: vorquell-mastercard-tools"));
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace

class TestProgramTexts : public QObject
{
    Q_OBJECT

private slots:
    void namesEveryToolAndNoOther_data();
    void namesEveryToolAndNoOther();
};

void TestProgramTexts::namesEveryToolAndNoOther_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("metainfo") << metainfoToolList();
    QTest::newRow("debian/control") << controlToolsParagraph();
}

void TestProgramTexts::namesEveryToolAndNoOther()
{
    QFETCH(QString, text);
    QVERIFY(!text.isEmpty());
    QStringList named = commandsNamedIn(text);
    QStringList listed = toolCommands();
    QVERIFY(!listed.isEmpty());
    named.sort();
    listed.sort();
    QVERIFY2(named == listed,
             qPrintable(QStringLiteral("names %1; cmake/Programs.cmake lists %2")
                            .arg(named.join(QLatin1Char(' ')), listed.join(QLatin1Char(' ')))));
}

QTEST_GUILESS_MAIN(TestProgramTexts)
#include "tst_programtexts.moc"
