// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/readeroutputpreview.h"
#include "protocol/outputformat.h"
#include "tests/app/formfixture.h"
#include "tests/support/programrun.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace Vorquell;

namespace {

// Checks the reader output preview against the separate card number tool by giving both the same
// configuration and card and comparing the figures they show. A Choice is put into the real
// window's controls and also turned into the tool's arguments; the tool's printed table is then
// parsed and matched row by row with the dialog's labels. The other tests cover byte ranges
// without a known output, choices the window rejects, changes made while the preview is open, and
// use by keyboard. The window's choices are set before the preview opens, except where a test is
// about the preview following them.
const QString Uid = QStringLiteral("E4 3A C9 D2");
const QString Block = QStringLiteral("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");

// The window's choices that decide the output.
struct Choice
{
    // 0 takes the card's UID, 1 a data block.
    int dataMode = 0;
    // 0 is Wiegand, 1 is ABA. It also decides which of the two format groups item counts in.
    int outMode = 0;
    int item = 0; // in the Wiegand or the ABA group
    // Both ends of the range are included, so 0 to 4 is five bytes. The range is passed to the
    // tool only for a data block.
    int firstByte = 0;
    int lastByte = 4;
    bool highFirst = false;
};

// The choices shown as a loaded profile would show them.
void choose(TForm_Com& w, const Choice& c)
{
    control<TRadioGroup>(&w, "RadioGroup_outdatamode0_1")->setItemIndex(c.dataMode);
    control<TRadioGroup>(&w, "RadioGroup_outmode")->setItemIndex(c.outMode);
    (c.outMode == 0 ? control<TRadioGroup>(&w, "RadioGroup_weigenNum")
                    : control<TRadioGroup>(&w, "RadioGroup_ABANum"))
        ->setItemIndex(c.item);
    // The list index is used as the byte number itself, so index 0 must be byte 0 of the block.
    control<QComboBox>(&w, "ComboBox_BlockStartAdr")->setCurrentIndex(c.firstByte);
    control<QComboBox>(&w, "ComboBox_BlockEndAdr")->setCurrentIndex(c.lastByte);
    (c.highFirst ? control<QRadioButton>(&w, "RadioButton_OrderHigh")
                 : control<QRadioButton>(&w, "RadioButton_OrderLow"))
        ->setChecked(true);
}

// The same configuration for vorquell-card-number.
QStringList toolArguments(const Choice& c, const QString& card)
{
    const OutputFamily family = c.outMode == 0 ? OutputFamily::Wiegand : OutputFamily::Aba;
    // The same index picks the radio button in choose(), so the formats of a family must be in the
    // order of the window's buttons. Otherwise the tool and the preview would be compared on
    // different formats.
    const QString format = outputFormatsOf(family).at(c.item)->nameText();
    QStringList args{"--format", format, "--byte-order", c.highFirst ? "high-first" : "low-first"};
    // A UID is used without a byte range, so the range options are left out.
    if (c.dataMode == 0)
        return args << "--uid" << card;
    return args << "--block" << card << "--first-byte" << QString::number(c.firstByte) << "--last-byte"
                << QString::number(c.lastByte);
}

// The tool's table: label -> low-first and high-first columns; the header row under "".
QMap<QString, QStringList> toolTable(const QString& out)
{
    // Columns are parted by at least two blanks, so the single blanks within a label such as
    // "frame in hex" do not split it.
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    QMap<QString, QStringList> table;
    for (const QString& line : out.split('\n')) {
        // The header has no label, so its line starts with blanks. Trimming it leaves just the two
        // column titles.
        if (line.startsWith(' ')) {
            table.insert(QString(), line.trimmed().split(gap));
            continue;
        }
        const QStringList columns = line.split(gap);
        // A line that does not split into a label and two values is not a row of figures and is
        // dropped, as running text with single blanks is.
        if (columns.size() == 3)
            table.insert(columns.at(0), columns.mid(1));
    }
    return table;
}

// The tool's label for each of the dialog's rows; "data" and "frame" carry their bit counts.
const QList<std::pair<QString, QString>> RowLabels = {
    {"number", "number N"},        {"data", "data ("},       {"dataBits", "data bits"},
    {"parityBits", "parity bits"}, {"frame", "frame ("},     {"frameHex", "frame in hex"},
    {"digits", "digits"},          {"facility", "facility"}, {"card", "card"}};

QString digitsOf(const QString& text)
{
    // Leaves the digits of a worded value or label, so that texts in different languages can be
    // compared by their numbers.
    return QString(text).remove(QRegularExpression(QStringLiteral("\\D")));
}

// The real window with its preview opened from the menu entry.
struct Preview
{
    FormFixture f;
    // Not owned here: the dialog is a child of the form in f and goes with it.
    ReaderOutputPreview* dialog = nullptr;

    explicit Preview(const Choice& choice = {})
    {
        // The choices are made before the menu entry is triggered, so the preview first appears
        // with them.
        choose(*f.form, choice);
        control<QAction>(f.form, "previewAction")->trigger();
        dialog = f.form->findChild<ReaderOutputPreview*>();
    }

    // The name must belong to an existing label, since text() uses the result unchecked.
    QLabel* label(const QString& name) const { return dialog->findChild<QLabel*>(name); }
    QString text(const QString& name) const { return label(name)->text(); }
    // isVisible() is also false when a parent is hidden, so a figure inside a hidden group counts
    // as not shown.
    bool shown(const QString& name) const { return dialog->findChild<QWidget*>(name)->isVisible(); }
    void type(const QString& card)
    {
        // Clears the last card first, since key clicks add to what is there. Real key events are
        // sent so that the field reacts as it does to an operator.
        dialog->cardInput()->clear();
        QTest::keyClicks(dialog->cardInput(), card);
    }
};

} // namespace

class TestReaderOutputPreview : public QObject
{
    Q_OBJECT

private slots:
    void figuresAreTheCommandLineToolsFigures_data();
    void figuresAreTheCommandLineToolsFigures();
    void aRangeWithNoKnownOutputShowsNoFigures();
    void rejectedChoicesShowTheWindowsRejection_data();
    void rejectedChoicesShowTheWindowsRejection();
    void typingAndTheWindowsChoicesUpdateIt();
    void reachedNamedAndClosedByKeyboard();
};

void TestReaderOutputPreview::figuresAreTheCommandLineToolsFigures_data()
{
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QString>("card");

    // The numbers in a Choice are data mode, output mode, format, first byte and last byte,
    // followed by high byte first. This row is thus a UID in the first Wiegand format, low byte
    // first.
    QTest::newRow("Wiegand 26, low first") << Choice{0, 0, 0, 0, 4, false} << Uid;
    QTest::newRow("Wiegand 26, high first") << Choice{0, 0, 0, 0, 4, true} << Uid;
    QTest::newRow("Wiegand 34, low first") << Choice{0, 0, 1, 0, 4, false} << Uid;
    // The colons here and the lower case without gaps two rows below check that the tool and the
    // preview accept the same ways of writing a card.
    QTest::newRow("Wiegand 34, high first") << Choice{0, 0, 1, 0, 4, true} << QStringLiteral("01:02:03:04");
    QTest::newRow("Wiegand 42, low first") << Choice{0, 0, 2, 0, 4, false} << Uid;
    QTest::newRow("Wiegand 42, high first") << Choice{0, 0, 2, 0, 4, true} << QStringLiteral("e43ac9d2");
    QTest::newRow("ABA 6H->8D, low first") << Choice{0, 1, 0, 0, 4, false} << Uid;
    QTest::newRow("ABA 4H+2H->10D, high first") << Choice{0, 1, 4, 0, 4, true} << Uid;
    QTest::newRow("Mode1 Wiegand 34, bytes 2 to 6, high first") << Choice{1, 0, 1, 2, 6, true} << Block;
    QTest::newRow("Mode1 ABA 8H->10D, bytes 3 to 5") << Choice{1, 1, 2, 3, 5, false} << Block;
    // Byte 15 is the last of the block, so this row covers both the upper end of the range and a
    // range of a single byte, which has fewer bits than the format's 24 data bits.
    QTest::newRow("Mode1 Wiegand 26, one byte") << Choice{1, 0, 0, 15, 15, false} << Block;
}

void TestReaderOutputPreview::figuresAreTheCommandLineToolsFigures()
{
    QFETCH(Choice, choice);
    QFETCH(QString, card);

    const ProgramRun tool = runProgram(CARD_NUMBER_PATH, toolArguments(choice, card));
    // Without a clean run there is no table to compare, so the tool's own error text is reported
    // instead.
    QVERIFY2(tool.finished && tool.exitCode == 0, qPrintable(tool.err));
    const QMap<QString, QStringList> table = toolTable(tool.out);

    Preview p(choice);
    p.type(card);
    QVERIFY2(p.shown("figures") && !p.shown("problem"), qPrintable(p.text("problem")));
    int rows = 0;
    for (const auto& [key, toolLabel] : RowLabels) {
        QStringList expected;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // Labels ending in "(" are matched by their beginning because a bit count follows. The
            // bracket keeps "data (" from also matching "data bits".
            if (it.key() == toolLabel || (toolLabel.endsWith('(') && it.key().startsWith(toolLabel)))
                expected = it.value();
        }
        // Works both ways: a row the tool leaves out must be hidden in the dialog, and a row it
        // prints must be shown.
        QCOMPARE(p.shown(key + "Low"), !expected.isEmpty());
        if (expected.isEmpty())
            continue;
        ++rows;
        QStringList shown{p.text(key + "Low"), p.text(key + "High")};
        if (key == "parityBits") {
            // Worded in the window's language: the bits are what count.
            for (QStringList* list : {&shown, &expected})
                *list = {digitsOf(list->at(0)), digitsOf(list->at(1))};
        }
        QCOMPARE(shown, expected);
        // The dialog's own row name must give the same bit count as the tool's label, which is
        // found again through its values.
        if (key == "data" || key == "frame")
            QVERIFY(p.text(key + "Name").contains(digitsOf(table.key(expected))));
    }
    // The header is one entry of the table and is not a row of figures. A row that the tool prints
    // but RowLabels does not know would make the counts differ.
    QCOMPARE(rows, table.size() - 1);

    // The configured order is marked where the tool marks it.
    const QStringList header = table.value(QString());
    // Makes sure that both titles were parsed before they are read by position.
    QCOMPARE(header.size(), 2);
    QCOMPARE(p.text("lowHeader").contains(QStringLiteral("（当前配置）")),
             header.at(0).contains("(configured)"));
    QCOMPARE(p.text("highHeader").contains(QStringLiteral("（当前配置）")),
             header.at(1).contains("(configured)"));

    // The same warning, with the same number of cards.
    const QRegularExpressionMatch warning =
        QRegularExpression(QStringLiteral("so (\\d+) cards share each number")).match(tool.out);
    // The warning must be absent as well as present in step with the tool, so formats that lose no
    // part of the card are checked too.
    QCOMPARE(p.shown("warning"), warning.hasMatch());
    if (warning.hasMatch())
        QVERIFY2(p.text("warning").contains(warning.captured(1) + QStringLiteral(" 张卡")),
                 qPrintable(p.text("warning")));
}

void TestReaderOutputPreview::aRangeWithNoKnownOutputShowsNoFigures()
{
    // The window writes the end below the start as it stands; no reader output is known for it.
    const Choice backward{1, 0, 0, 10, 2, false};
    const ProgramRun tool = runProgram(CARD_NUMBER_PATH, toolArguments(backward, Block));
    // The tool has to refuse the same range; otherwise the preview would be hiding figures that
    // are known.
    QCOMPARE(tool.exitCode, 1);
    QVERIFY2(tool.err.contains("the last before the first"), qPrintable(tool.err));

    Preview p(backward);
    p.type(Block);
    QVERIFY(!p.shown("figures"));
    QVERIFY(!p.shown("warning"));
    QVERIFY(p.shown("problem"));
    QCOMPARE(p.text("problem"),
             QStringLiteral("不知道这样配置的读头会输出什么：第 10 到第 2 字节，结束字节在起始字节之前。"));

    // Set right, the figures come back.
    control<QComboBox>(p.f.form, "ComboBox_BlockEndAdr")->setCurrentIndex(12);
    QVERIFY(p.shown("figures"));
    // Moving the end to 12 makes the range 10 to 12, whose bytes 0A, 0B and 0C are read high byte
    // first.
    QCOMPARE(p.text("numberHigh"), QStringLiteral("0A0B0C"));
}

void TestReaderOutputPreview::rejectedChoicesShowTheWindowsRejection_data()
{
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("lastByte");
    QTest::addColumn<QString>("rejection");

    const QString key = QStringLiteral("5D27A9C3E14B");
    const QString password = QStringLiteral("12345678");
    // Each row spoils one input and keeps the others valid, so the message can only come from that
    // one. The key here is one digit short of twelve.
    QTest::newRow("key of 11 digits") << 1 << "5D27A9C3E14" << password << 4 << QStringLiteral("密钥错误");
    QTest::newRow("key not hex") << 1 << "5D27A9C3E14G" << password << 4 << QStringLiteral("密钥错误");
    QTest::newRow("password in Mode0") << 0 << key << "1234567" << 4 << QStringLiteral("密码错误");
    // Bytes 0 to 8 are nine bytes, with a valid key and password.
    QTest::newRow("nine bytes of range")
        << 1 << key << password << 8 << QStringLiteral("数据块起始结束地址选择错误");
}

void TestReaderOutputPreview::rejectedChoicesShowTheWindowsRejection()
{
    QFETCH(int, dataMode);
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(int, lastByte);
    QFETCH(QString, rejection);

    Preview p(Choice{dataMode, 0, 0, 0, 4, false});
    p.type(dataMode == 0 ? Uid : Block);
    // The figures must be up first. Otherwise their absence further down would not show that the
    // new choice removed them.
    QVERIFY(p.shown("figures"));
    // Chosen in the window while the preview is open.
    control<QLineEdit>(p.f.form, "Edit_KeyCheck")->setText(key);
    control<QLineEdit>(p.f.form, "Edit_KeySet")->setText(password);
    control<QComboBox>(p.f.form, "ComboBox_BlockEndAdr")->setCurrentIndex(lastByte);
    QVERIFY(p.shown("problem"));
    QVERIFY(!p.shown("figures"));
    QCOMPARE(p.text("problem"), rejection);
    // A rejected choice describes no configuration, so that text has to be emptied and not left
    // from before.
    QCOMPARE(p.text("configuration"), QString());

    // What the generate command says for the same choices.
    p.f.form->Action_BuidCardExecute();
    QVERIFY(!p.f.boxes->shown.isEmpty());
    // boxes keeps the messages the window has shown. The last one must be word for word what the
    // preview says.
    QCOMPARE(p.f.boxes->shown.last().text, rejection);
}

void TestReaderOutputPreview::typingAndTheWindowsChoicesUpdateIt()
{
    Preview p;
    QCOMPARE(p.text("cardLabel"), QStringLiteral("卡序列号（4 字节，十六进制）："));
    // The format as the window's own group names it, in the window's language.
    QVERIFY2(p.text("configuration").startsWith(QStringLiteral("输出格式：韦根26；")),
             qPrintable(p.text("configuration")));
    QVERIFY(p.shown("problem"));
    // Typed without the last digit, so 7 of the 8 digits are there and the message must count
    // digits, not characters.
    QTest::keyClicks(p.dialog->cardInput(), "E4 3A C9 D");
    QCOMPARE(p.text("problem"), QStringLiteral("已输入 7 个十六进制数字，需要 8 个。"));
    QTest::keyClick(p.dialog->cardInput(), Qt::Key_2);
    QVERIFY(p.shown("figures"));
    // Low byte first turns E4 3A C9 D2 round to D2 C9 3A E4.
    QCOMPARE(p.text("numberLow"), QStringLiteral("D2C93AE4"));
    // The 24 data bits are the low three bytes, C93AE4. Shifted left by one for the closing parity
    // bit they give 19275C8. The first half, C93, has six ones, so its even parity bit is 0; the
    // second half, AE4, also has six, so its odd parity bit is 1, and the frame is 19275C9.
    QCOMPARE(p.text("frameHexLow"), QStringLiteral("0x19275C9"));
    QVERIFY(p.text("lowHeader").endsWith(QStringLiteral("（当前配置）")));
    QTest::keyClicks(p.dialog->cardInput(), "G");
    QCOMPARE(p.text("problem"), QStringLiteral("“G”不是十六进制数字。"));
    // Removing the wrong character must bring the figures back without the card being typed again.
    QTest::keyClick(p.dialog->cardInput(), Qt::Key_Backspace);
    QVERIFY(p.shown("figures"));
    // Eight hex digits, but the blank falls inside the byte 3A. The count alone would pass, so the
    // grouping has to be checked too.
    p.type("E43 AC9D2");
    QCOMPARE(p.text("problem"),
             QStringLiteral("每个字节是两个相连的十六进制数字，字节之间可用空格或冒号分开。"));
    p.type(Uid);

    // The operator's clicks in the window reach the open preview.
    QTest::mouseClick(control<QRadioButton>(p.f.form, "RadioButton_OrderHigh"), Qt::LeftButton);
    QVERIFY(p.text("highHeader").endsWith(QStringLiteral("（当前配置）")));
    QVERIFY(!p.text("lowHeader").endsWith(QStringLiteral("（当前配置）")));
    QVERIFY(p.text("configuration").contains(QStringLiteral("高字节在前")));
    QTest::mouseClick(control<TRadioGroup>(p.f.form, "RadioGroup_outmode")->button(1), Qt::LeftButton);
    // An ABA output has digits in place of a Wiegand frame, so the frame row must disappear.
    QVERIFY(!p.shown("frameHexLow"));
    QCOMPARE(p.text("digitsHigh"), QStringLiteral("03852754")); // 0x3AC9D2 in eight digits
    QVERIFY(p.text("configuration").contains(QStringLiteral("6H转8D")));

    // Mode1 asks for the block.
    QTest::mouseClick(control<TRadioGroup>(p.f.form, "RadioGroup_outdatamode0_1")->button(1), Qt::LeftButton);
    QCOMPARE(p.text("cardLabel"), QStringLiteral("数据块（16 字节，十六进制）："));
    // The UID stays in the field when the mode changes, so its 8 digits are now measured against
    // the 32 of a 16-byte block.
    QCOMPARE(p.text("problem"), QStringLiteral("已输入 8 个十六进制数字，需要 32 个。"));
    p.type(Block);
    // The default range of 0 to 4 takes the first five bytes of the block.
    QCOMPARE(p.text("numberHigh"), QStringLiteral("0001020304"));
    QVERIFY(p.text("configuration").contains(QStringLiteral("第 0 到第 4 字节")));
}

void TestReaderOutputPreview::reachedNamedAndClosedByKeyboard()
{
    FormFixture f;
    QCOMPARE(control<QAction>(f.form, "previewAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QVERIFY(f.form->actions().contains(
        control<QAction>(f.form, "previewAction")));     // the free area's context menu
    QVERIFY(!f.form->findChild<ReaderOutputPreview*>()); // nothing made until asked for

    f.form->activateWindow();
    // Shortcuts work only in the active window, so the test waits for it before pressing Ctrl+P.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keyClick(f.form.get(), Qt::Key_P, Qt::ControlModifier);
    auto* dialog = f.form->findChild<ReaderOutputPreview*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal()); // the window's choices stay at hand
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The card field must have the focus at once, so that an operator can type without reaching
    // for the mouse.
    QCOMPARE(dialog->focusWidget(), dialog->cardInput());

    auto* label = dialog->findChild<QLabel*>("cardLabel");
    // The buddy ties the label to the field. The accessible name repeats the label's text for
    // screen readers.
    QCOMPARE(label->buddy(), dialog->cardInput());
    QCOMPARE(dialog->cardInput()->accessibleName(), label->text());
    QTest::keyClicks(dialog->cardInput(), Uid);
    // A figure's accessible name joins its row and its column, since the bare value does not tell
    // which byte order it belongs to.
    QCOMPARE(dialog->findChild<QLabel*>("numberHigh")->accessibleName(),
             QStringLiteral("号码 N · 高字节在前"));

    // Tab reaches the close button, in the window's language.
    auto* close = dialog->findChild<QPushButton*>("closeButton");
    QTest::keyClick(dialog->cardInput(), Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), close);
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    QTest::keyClick(close, Qt::Key_Backtab);
    // Going back with Shift+Tab also puts the focus where the Escape key below is sent.
    QCOMPARE(dialog->focusWidget(), dialog->cardInput());

    QTest::keyClick(dialog->cardInput(), Qt::Key_Escape);
    // Escape only hides the dialog. The pointer is used again after this, so the object has to
    // survive being closed.
    QVERIFY(!dialog->isVisible());
    // Opened again, it is the same one, with the card still typed.
    control<QAction>(f.form, "previewAction")->trigger();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->cardInput()->text(), Uid);
    // A second preview made by the second trigger would show up here as a count of 2.
    QCOMPARE(f.form->findChildren<ReaderOutputPreview*>().size(), 1);
}

QTEST_MAIN(TestReaderOutputPreview)
#include "tst_readeroutputpreview.moc"
