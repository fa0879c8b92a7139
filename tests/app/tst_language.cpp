// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filechooser.h"
#include "app/issuedrecorddialog.h"
#include "app/readeroutputpreview.h"
#include "app/windowlanguage.h"
#include "link/openfailurereason.h"
#include "link/portdiagnosis.h"
#include "mastercard/builtinsecrets.h"
#include "mastercard/usersettings.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakewriter.h"
#include "tests/support/testfiles.h"
#include "tools/words/portwords.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>
#include <functional>

using namespace Vorquell;

namespace {

// Han characters and the CJK and full-width punctuation that comes with them ("：", "（").
bool hasChinese(const QString& text)
{
    // Built once, at the first call, and shared by the later ones. The ranges leave out arrows:
    // "6H→8D" counts as free of Chinese, while "6H转8D" does not.
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{F900}-\\x{FAFF}"
                       "\\x{FF00}-\\x{FFEF}]"));
    return text.contains(cjk);
}

// A control without a name is described by its nearest named ancestor and the class names on the
// way down: an unnamed QLabel directly in "Panel6" becomes "Panel6/QLabel". Without a named
// ancestor the path starts at the class of the topmost object. Unnamed siblings of one class share
// a name, so this is for messages and not a key.
QString nameOf(const QObject* object)
{
    if (!object->objectName().isEmpty())
        return object->objectName();
    const QString kind = QString::fromLatin1(object->metaObject()->className());
    return object->parent() ? nameOf(object->parent()) + '/' + kind : kind;
}

// Gives the visible text for cutTexts() to quote. Radio buttons, check boxes and push buttons are
// all QAbstractButton; another kind of widget gives an empty string.
QString captionOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    return {};
}

// The language submenu names itself and its Chinese choice the same way in both languages.
bool sameInBothLanguages(const QAction* action)
{
    return action->text() == QStringLiteral("中文") ||
           action->text() == QStringLiteral("界面语言 / &Language");
}

void addActionTexts(const QList<QAction*>& actions, QStringList& texts)
{
    for (const QAction* action : actions) {
        // Leaving out an action does not leave out its submenu: the language menu's own title is
        // skipped, but its English choice is still collected by the recursion below.
        if (!sameInBothLanguages(action))
            texts << "action " + action->text();
        if (action->menu())
            addActionTexts(action->menu()->actions(), texts);
    }
}

// Every text the window shows, each with the control it belongs to: captions, choices, list
// entries, status panels, tooltips, accessible names and the context menu.
QStringList shownTexts(QWidget* window)
{
    // The title is always the first entry, even when it is empty, so the list itself is never
    // empty. everyBoxAndPanelSpeaksEnglish() has to test for recorded boxes before it adds these
    // texts.
    QStringList texts{"title " + window->windowTitle()};
    // findChildren() goes down the whole tree but leaves out the window itself, which has a
    // tooltip and accessible names too.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        const QString name = nameOf(w) + ' ';
        QStringList own{w->toolTip(), w->accessibleName(), w->accessibleDescription()};
        if (auto* label = qobject_cast<QLabel*>(w))
            own << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            own << button->text();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            own << box->title();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            own << edit->text() << edit->placeholderText();
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Every entry counts and not just the current one, as the user sees them all when the
            // list is opened.
            for (int i = 0; i < list->count(); ++i)
                own << list->itemText(i);
        }
        for (const QString& text : own) {
            // Many controls have no tooltip or accessible name. Their empty strings would add
            // entries that say nothing and lift the counts the tests check.
            if (!text.isEmpty())
                texts << name + text;
        }
    }
    // The context menu is made of the window's own actions, which the walk over the widgets does
    // not meet.
    addActionTexts(window->actions(), texts);
    return texts;
}

// Keeps the control name in front of each text, so a failed comparison shows where the Chinese
// stands.
QStringList chineseAmong(const QStringList& texts)
{
    QStringList found;
    for (const QString& text : texts) {
        if (hasChinese(text))
            found << text;
    }
    return found;
}

// The texts of a window that do not fit their control under its font, measured the way the
// style lays them out. Radio choices must also stay clear of the controls laid over their group.
QStringList cutTexts(TForm_Com& w)
{
    QStringList cut;
    // Each entry names the control and quotes its text, as in: Button1 "Open port".
    const auto check = [&cut](QWidget* control, bool fits) {
        if (!fits)
            cut << nameOf(control) + " \"" + captionOf(control) + '"';
    };
    for (QLabel* label : w.findChildren<QLabel*>()) {
        // A status panel is a label too: its frame and indent count.
        const QSize needed = label->sizeHint();
        check(label, needed.width() <= label->width() &&
                         label->fontMetrics().height() <= label->contentsRect().height());
    }
    // Only the width is compared. The hint of a radio button or check box includes its indicator,
    // so the text has what is left beside it.
    for (QAbstractButton* button : w.findChildren<QAbstractButton*>())
        check(button, button->sizeHint().width() <= button->width());
    for (QGroupBox* box : w.findChildren<QGroupBox*>()) {
        // The style can place the title only after the option has the box's rectangle and font,
        // the text and the parts that are shown; a default option would measure an empty title.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // As far from the right edge as from the left one.
        check(box, title.right() <= box->rect().right() - title.left());
    }
    for (QRadioButton* radio : w.findChildren<QRadioButton*>()) {
        // A radio button outside a TRadioGroup has no group to leave out of the comparison below
        // and is passed over.
        auto* group = qobject_cast<TRadioGroup*>(radio->parentWidget());
        if (!group)
            continue;
        // The text area is moved into Panel6's coordinates, the ones its direct children's
        // geometry() uses. mapTo() needs Panel6 to be an ancestor of the radio button. The width
        // is the one the text needs and not that of the control, whose empty end may lie under a
        // neighbour.
        const QRect textArea(radio->mapTo(control<QFrame>(&w, "Panel6"), QPoint(0, 0)),
                             QSize(radio->sizeHint().width(), radio->height()));
        // Direct children only: the geometry of deeper ones is relative to other parents. The
        // radio button's own group always overlaps it and is left out.
        for (QWidget* sibling :
             control<QFrame>(&w, "Panel6")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling != group && sibling->geometry().intersects(textArea))
                cut << nameOf(radio) + " \"" + radio->text() + "\" under " + sibling->objectName();
        }
    }
    return cut;
}

// On Linux the native format is an INI file under XDG_CONFIG_HOME. The cases use this object both
// to read values and to learn the file's path, which they then write, block or remove directly.
QSettings userSettings()
{
    return {QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorquell"),
            QStringLiteral("MasterCardWriter")};
}

// The translation in place before the window is built, as the program does at start.
struct StartedInEnglish
{
    StartedInEnglish() { applyWindowLanguage(WindowLanguage::English); }
};

// A window in English with a fake writer that a case may connect on COM1.
struct EnglishWindow
{
    // The marker and the record path go straight to the fixture. The writer is not connected here,
    // because a case may first have to change its answers or want no port at all.
    EnglishWindow(FormFixture::Marker marker, const QString& issuedRecordPath)
        : f(marker, FormFixture::QuickLimits, issuedRecordPath)
    {
    }

    // Opening the port sends the probe, so a case that changes probeAnswer has to do so before
    // this call.
    void connectWriter()
    {
        f.attach(1, writer.slavePath());
        f.choosePort(1);
        f.clickOpen();
        FormFixture::settle();
    }

    // The order of the members matters: the translation is in place before the window is built,
    // and the writer is created before the fixture and destroyed after it, so the form does not
    // outlive the other end of its port.
    StartedInEnglish english;
    FakeWriter writer;
    FormFixture f;
};

// The table below fills this by position: marker, unusable record, expected piece, steps. A new or
// moved field must be matched in each entry.
struct BoxCase
{
    FormFixture::Marker marker = FormFixture::Marker::None;
    bool unusableRecord = false; // --issued names a folder
    QString told;                // a piece of what the window then says, in a box, panel or tooltip
    std::function<void(EnglishWindow&)> steps;
};

// The test finds a case by its name and runs its steps on a fresh English window. An expected
// piece with "|" spans parts of one box, as they are joined as caption|text|informative text:
// "Error|Could not save the profile:" pins the caption as well. QMap sorts by name, so the rows
// run in alphabetical order and not in this one.
QMap<QString, BoxCase> boxCases()
{
    using Marker = FormFixture::Marker;
    // Makes the steps for a write that the writer answers with the given bytes. The inner function
    // keeps its own copy of them, since it runs long after writeWith() has returned.
    const auto writeWith = [](const QByteArray& result) {
        return [result](EnglishWindow& e) {
            e.writer.resultAnswer = {{0, QByteArray::fromHex(result)}};
            e.connectWriter();
            e.f.clickGenerate();
        };
    };
    // Connects and then ticks the second option, which brings the card key and the byte range into
    // play for the two cases that enter a bad one.
    const auto mode1 = [](EnglishWindow& e) {
        e.connectWriter();
        clickItem(control<TRadioGroup>(e.f.form, "RadioGroup_outdatamode0_1"), 1);
    };
    return {
        {"search finds no port",
         {Marker::None, false, "There is no serial port.",
          [](EnglishWindow& e) {
              e.f.clickOpen();
          }}},
        {"chosen port missing",
         {Marker::None, false, "There is no COM3:",
          [](EnglishWindow& e) {
              e.f.choosePort(3);
              e.f.clickOpen();
          }}},
        {"entry leads nowhere",
         {Marker::None, false, "points to",
          [](EnglishWindow& e) {
              // The port has an entry, but the path behind it was not created, so this fails
              // differently from COM3 above, which has no entry.
              e.f.attach(2, e.f.dir.filePath("gone"));
              e.f.choosePort(2);
              e.f.clickOpen();
          }}},
        {"writer silent",
         {Marker::None, false, "the probe 02 got no answer",
          [](EnglishWindow& e) {
              // Cleared before the connection, because the probe goes out while the port is
              // opened.
              e.writer.probeAnswer.clear();
              e.connectWriter();
          }}},
        {"search finds only a silent writer",
         {Marker::None, false, "is open, but the probe 02 got no answer",
          [](EnglishWindow& e) {
              e.writer.probeAnswer.clear();
              // No port is chosen here, so the silent writer is met by the search and told of in
              // other words than when COM1 was picked.
              e.f.attach(1, e.writer.slavePath());
              e.f.clickOpen();
          }}},
        {"writer answers NAK",
         {Marker::None, false, "got 15 instead of 06",
          [](EnglishWindow& e) {
              // One byte comes back where the probe expects 06, so the message has to quote what
              // it got.
              e.writer.probeAnswer = {{0, QByteArray::fromHex("15")}};
              e.connectWriter();
          }}},
        {"written", {Marker::None, false, "Information|Master card created", writeWith("0200000003")}},
        {"write failed",
         {Marker::None, false, "Information|Master card not created", writeWith("02FF000003")}},
        {"unknown result", {Marker::None, false, "unknown result from the writer", writeWith("0201000003")}},
        {"card key rejected",
         {Marker::None, false, "Information|Invalid card key",
          [mode1](EnglishWindow& e) {
              mode1(e);
              control<QLineEdit>(e.f.form, "Edit_KeyCheck")->setText("XYZ");
              e.f.clickGenerate();
          }}},
        {"byte range rejected",
         {Marker::None, false, "Information|Invalid choice of first and last byte",
          [mode1](EnglishWindow& e) {
              // Only the last byte is moved; the first one stays at its starting choice, and the
              // pair is then refused.
              mode1(e);
              control<QComboBox>(e.f.form, "ComboBox_BlockEndAdr")->setCurrentIndex(15);
              e.f.clickGenerate();
          }}},
        {"password rejected",
         {Marker::None, false, "Information|Invalid configuration password",
          [](EnglishWindow& e) {
              e.connectWriter();
              control<QLineEdit>(e.f.form, "Edit_KeySet")->setText("12");
              e.f.clickGenerate();
          }}},
        {"lock confirmation",
         {Marker::None, false, "Confirm|Locking makes",
          [](EnglishWindow& e) {
              // This question is recorded among the confirmations and not among the boxes shown,
              // which is why the test collects both.
              e.connectWriter();
              QTest::mouseClick(control<QCheckBox>(e.f.form, "CheckBox_cardflagsave"), Qt::LeftButton);
              FormFixture::settle();
          }}},
        {"profile not there",
         {Marker::None, false, "Error|Could not load the profile:",
          [](EnglishWindow& e) {
              // The path stands in for the user's pick in the file dialog and must be set before
              // the action is triggered. No file was written there.
              e.f.loadChoice = e.f.dir.filePath("missing.ini");
              control<QAction>(e.f.form, "loadProfileAction")->trigger();
          }}},
        {"profile with a bad card key",
         {Marker::None, false, "not 12 hex digits (Invalid card key)",
          [](EnglishWindow& e) {
              // The key has 10 digits where 12 are required, and the message must give both the
              // rule and the window's own term for it.
              e.f.loadChoice = writeFile(e.f.dir.filePath("bad-key.ini"),
                                         "[data]\nsource=block\n[secrets]\nkey=0123456789\n", 0600);
              control<QAction>(e.f.form, "loadProfileAction")->trigger();
          }}},
        {"profile cannot be saved",
         {Marker::None, false, "Error|Could not save the profile:",
          [](EnglishWindow& e) {
              e.f.saveChoice = {e.f.dir.filePath("no-folder/site.ini"), false};
              control<QAction>(e.f.form, "saveProfileAction")->trigger();
          }}},
        {"profile saved under /proc",
         {Marker::None, false, "is on a system file system (/proc, /sys)",
          [](EnglishWindow& e) {
              // The folder exists but lies on a system file system, so the reason differs from
              // that of a missing folder.
              e.f.saveChoice = {"/proc/site.ini", false};
              control<QAction>(e.f.form, "saveProfileAction")->trigger();
          }}},
        {"profile saved into a missing folder",
         {Marker::None, false, "does not exist. Create the folder first",
          [](EnglishWindow& e) {
              // The same steps as in "profile cannot be saved"; there the headline of the box is
              // checked, here the reason and its remedy.
              e.f.saveChoice = {e.f.dir.filePath("no-folder/site.ini"), false};
              control<QAction>(e.f.form, "saveProfileAction")->trigger();
          }}},
        {"issuance record chosen cannot be kept",
         {Marker::None, false,
          "\": it is a directory; give a file|This file was not taken; the issuance record stays as it was.",
          [](EnglishWindow& e) {
              // The chosen record is the fixture's folder, which cannot be taken as a file. The
              // expected piece runs across "|", so it also checks that the consequence stands in
              // the informative text.
              e.connectWriter();
              e.f.recordChoice = e.f.dir.path();
              control<QAction>(e.f.form, "issuedRecordAction")->trigger();
              QTest::mouseClick(
                  qobject_cast<IssuedRecordDialog*>(openDialog(e.f.form, "issuedRecordDialog"))->chooseButton,
                  Qt::LeftButton);
              // A write after the refused choice adds its own box and panel texts to what is
              // checked.
              e.f.clickGenerate();
          }}},
        {"issuance record unusable",
         {Marker::None, true, "Nothing was sent; press Ctrl+I to open",
          [](EnglishWindow& e) {
              // The test gives the fixture a folder as the record's path for this case, so the
              // refusal comes at the write and not at a choice in the dialog.
              e.connectWriter();
              e.f.clickGenerate();
          }}},
        {"log cannot be written",
         {Marker::File, false, "Cannot write the log file",
          [](EnglishWindow& e) {
              e.connectWriter();
              // The log file is replaced by a folder at the moment the writer takes the frame. Up
              // to then the log could be written, so the failure falls into a write that is
              // already under way.
              QObject::connect(&e.writer, &FakeWriter::frameTaken, &e.writer, [&e] {
                  QFile::remove(e.f.form->session().LogFileName());
                  QDir().mkdir(e.f.form->session().LogFileName());
              });
              e.f.clickGenerate();
          }}},
        {"writer unplugged during the write",
         {Marker::None, false, "is gone: the device hung up or was unplugged",
          [](EnglishWindow& e) {
              // Without a result the window is still waiting when the device goes.
              e.writer.resultAnswer.clear();
              e.connectWriter();
              QObject::connect(&e.writer, &FakeWriter::frameTaken, &e.writer, [&e] {
                  // The unplugging is put off by 50 ms, so that it happens after the signal's
                  // handlers have returned and while the result is awaited.
                  QTimer::singleShot(50, &e.writer, [&e] { e.writer.pty().unplug(); });
              });
              e.f.clickGenerate();
          }}},
        {"language cannot be kept",
         {Marker::None, false, "The language applies to this run only",
          [](EnglishWindow& e) {
              // A folder in the place of the settings file makes storing the choice fail. It has
              // to go again within the case: cleanup() removes a file, and QFile::remove() does
              // not delete a folder.
              QVERIFY(QDir().mkpath(userSettings().fileName()));
              control<QAction>(e.f.form, "englishAction")->trigger();
              QVERIFY(QDir(userSettings().fileName()).removeRecursively());
          }}},
    };
}

// Each message and its placeholders, from the translation file.
struct Translation
{
    QString context;
    QString source;
    QString text;
    // True when the entry has no type attribute; Qt's translation files use it to mark entries
    // such as unfinished ones.
    bool finished = false;
};

// Reads the file in one pass and relies on its order: a context's name comes before its messages,
// and a message's source before its translation. ENGLISH_TS is the path, given to the compiler as
// a string literal. A file that cannot be opened gives an empty list, which the caller's count
// check turns into a failure.
QList<Translation> translations()
{
    QFile file(QStringLiteral(ENGLISH_TS));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Translation> all;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // A source starts a new entry under the latest context, and the translation that
            // follows completes it. An entry without a translation stays unfinished.
            all.append({context, xml.readElementText(), {}, false});
        } else if (xml.name() == QLatin1String("translation") && !all.isEmpty()) {
            // The attribute is read first: readElementText() moves the reader to the end tag,
            // where the attributes are no longer at hand.
            all.last().finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            all.last().text = xml.readElementText();
        }
    }
    return all;
}

// Sorted, because a translation may need another word order: "%2 of %1" and "%1: %2" both give %1,
// %2. Repeats are kept, so a placeholder used twice in the source must occur twice in the
// translation. One digit is matched.
QStringList placeholders(const QString& text)
{
    QStringList found;
    const QRegularExpression number(QStringLiteral("%\\d"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the cases and cleanup() after each case and each
    // row of a table. The translation and the settings file are shared by the whole process, so a
    // case may change both and leave the restoring to cleanup().
    void initTestCase();
    void cleanup();

    void startLanguageFromOptionAndSetting_data();
    void startLanguageFromOptionAndSetting();
    void qtDialogsSpeakTheWindowsLanguage();
    void portToolTipFollowsTheLanguage();
    void englishWindowShowsNoChinese();
    void everyBoxAndPanelSpeaksEnglish_data();
    void everyBoxAndPanelSpeaksEnglish();
    void portDiagnosesInEnglish();
    void settingsFileFaultInTheChineseWindowIsChinese();
    void everyTranslationIsFinishedAndKeepsItsPlaceholders();
    void menuChoiceSwitchesInPlaceAndIsKept();
    void keptChoiceLeavesTheBuiltinSecrets();
    void panelsFollowTheLanguage();
    void previewFollowsTheLanguage();
    void textsFitTheFixedLayout_data();
    void textsFitTheFixedLayout();
};

// The cases write and delete the settings file, so the run stops here unless that file lies in a
// scratch folder. When initTestCase() fails, Qt Test does not run the cases.
void TestLanguage::initTestCase()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!configHome.isEmpty(), "XDG_CONFIG_HOME must point at a scratch folder");
    QVERIFY(userSettings().fileName().startsWith(configHome));
    // A fixed style keeps the measured widths and title positions from depending on the desktop
    // the tests run on.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

// Brings back Chinese, which the cases that choose no language count on, and removes a stored
// choice that the next window could take up.
void TestLanguage::cleanup()
{
    applyWindowLanguage(WindowLanguage::Chinese);
    QFile::remove(userSettings().fileName());
}

// "-" means absent, since an empty text is a value of its own here: an empty --lang over a stored
// en gives Chinese, whereas no option would leave the stored en in force.
void TestLanguage::startLanguageFromOptionAndSetting_data()
{
    QTest::addColumn<QString>("stored"); // ui/language in the settings file; "-" for none
    QTest::addColumn<QString>("option"); // --lang's value; "-" for none
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("warns"); // a name the program has no language for

    QTest::newRow("no option, no setting") << "-"
                                           << "-" << false << false;
    QTest::newRow("setting en") << "en"
                                << "-" << true << false;
    QTest::newRow("setting zh") << "zh"
                                << "-" << false << false;
    // A name without a language falls back to Chinese with a warning, and does not stop the start.
    QTest::newRow("setting of another language") << "fr"
                                                 << "-" << false << true;
    QTest::newRow("--lang en over a stored zh") << "zh"
                                                << "en" << true << false;
    QTest::newRow("--lang zh over a stored en") << "en"
                                                << "zh" << false << false;
    QTest::newRow("--lang of another language") << "-"
                                                << "de" << false << true;
    // The empty option still outranks the setting, and unlike an unknown name it brings no
    // warning.
    QTest::newRow("--lang empty over a stored en") << "en"
                                                   << "" << false << false;
    // The usual spellings of English and of Chinese, as LANG and a person write them.
    QTest::newRow("--lang EN") << "-"
                               << "EN" << true << false;
    QTest::newRow("--lang en_US") << "-"
                                  << "en_US" << true << false;
    QTest::newRow("--lang en_US.UTF-8") << "-"
                                        << "en_US.UTF-8" << true << false;
    QTest::newRow("--lang en-GB") << "-"
                                  << "en-GB" << true << false;
    QTest::newRow("--lang English") << "-"
                                    << "English" << true << false;
    QTest::newRow("--lang zh_CN.UTF-8 over a stored en") << "en"
                                                         << "zh_CN.UTF-8" << false << false;
    QTest::newRow("--lang zh-Hans over a stored en") << "en"
                                                     << "zh-Hans" << false << false;
    QTest::newRow("--lang Chinese over a stored en") << "en"
                                                     << "Chinese" << false << false;
    // Starting with "en" is not enough: en_US and en-GB are accepted, eng is not.
    QTest::newRow("--lang eng is no English") << "-"
                                              << "eng" << false << true;
}

void TestLanguage::startLanguageFromOptionAndSetting()
{
    QFETCH(QString, stored);
    QFETCH(QString, option);
    QFETCH(bool, english);
    QFETCH(bool, warns);
    // Written as plain text, the way a person would edit the file, and not through QSettings.
    if (stored != "-")
        writeFile(userSettings().fileName(), "[ui]\nlanguage=" + stored.toUtf8() + '\n');

    // As the program starts: the language before the window.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no window language \"(fr|de|eng)\""));
    else
        QTest::failOnWarning(QRegularExpression("no window language"));
    // The expectation about the warning is set up before this call, as it applies to later
    // messages. ignoreMessage() also fails the test when its message does not come, so the warning
    // is required in those rows. An absent option is passed as nullopt, an empty one as an empty
    // string.
    applyWindowLanguage(startLanguage(option == "-" ? std::nullopt : std::optional(option)));
    FormFixture f;
    QCOMPARE(windowLanguage() == WindowLanguage::English, english);
    QCOMPARE(control<QAction>(f.form, "englishAction")->isChecked(), english);
    QCOMPARE(control<QAction>(f.form, "chineseAction")->isChecked(), !english);
    // One translated caption is enough here; the whole English window is read by other cases.
    if (english) {
        QCOMPARE(control<QPushButton>(f.form, "Button1")->text(), QStringLiteral("Open port"));
        return;
    }
    // Chinese is the window's own text: no translation is in the way.
    QCOMPARE(QCoreApplication::translate("Vorquell::TForm_Com", "打开端口"), QStringLiteral("打开端口"));
    QCOMPARE(control<QPushButton>(f.form, "Button1")->text(), QStringLiteral("打开端口"));
    QCOMPARE(control<QLabel>(f.form, "Label1")->text(), QStringLiteral("端口号： "));
    QCOMPARE(control<TStatusBar>(f.form, "StatusBar1")->panelText(2), QStringLiteral("操作状态："));
    QCOMPARE(control<QAction>(f.form, "saveProfileAction")->text(), QStringLiteral("保存配置…"));
}

void TestLanguage::qtDialogsSpeakTheWindowsLanguage()
{
    const QString qtChinese =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    // The Chinese words of Qt's dialogs come from Qt's own catalogue, so without it there is
    // nothing to compare.
    if (!QFile::exists(qtChinese))
        QSKIP("Qt's own translations (qt6-translations-l10n) are not installed");
    // A folder listing a folder and a file: their kinds, sizes and dates are words too.
    QTemporaryDir folder;
    // The names are too short to look like English words to the filter below, and the two kinds of
    // entry make the listing show both a folder's and a file's type.
    QVERIFY(QDir(folder.path()).mkdir("2"));
    writeFile(folder.filePath("1.db"), "12345");
    // Builds a new chooser on each call, so its texts are made under the language in force at that
    // moment.
    const auto chooserTexts = [&folder] {
        FileChooser chooser(nullptr, QStringLiteral("caption"), QStringLiteral("*"));
        chooser.dialog().setDirectory(folder.path());
        chooser.dialog().show();
        const auto* view = chooser.dialog().findChild<QTreeView*>();
        const QAbstractItemModel* listing = view->model();
        // The file model fills in the background. Both rows may be there before their details, so
        // the date column of the first row must have text as well.
        const auto listed = [&] {
            return listing->rowCount(view->rootIndex()) == 2 &&
                   !listing->index(0, 3, view->rootIndex()).data().toString().isEmpty();
        };
        // After the timeout the sentence itself makes the checks fail: it has English words for
        // the Chinese pass, and it lacks "Folder" and "DB file" for the English one.
        if (!QTest::qWaitFor(listed, 5000))
            return QStringList{QStringLiteral("the folder was never listed")};
        QStringList texts;
        for (QAbstractButton* button : chooser.dialog().findChildren<QAbstractButton*>())
            texts << button->text();
        for (QLabel* label : chooser.dialog().findChildren<QLabel*>())
            texts << label->text();
        for (int row = 0; row < 2; ++row) {
            // Starts at column 1, because column 0 holds the file names, which are not translated.
            for (int column = 1; column < listing->columnCount(view->rootIndex()); ++column)
                texts << listing->index(row, column, view->rootIndex()).data().toString();
        }
        for (int column = 0; column < listing->columnCount(view->rootIndex()); ++column)
            texts << listing->headerData(column, Qt::Horizontal).toString();
        texts.removeAll(QString());
        return texts;
    };
    const auto englishWords = [](const QStringList& texts) {
        QStringList words;
        for (const QString& text : texts) {
            // Three letters in a row count as a word, so short units such as KB pass in the
            // Chinese dialog. The caption is this test's own text and is left out.
            if (text.contains(QRegularExpression("[A-Za-z]{3,}")) && text != QStringLiteral("caption"))
                words << text;
        }
        return words;
    };

    applyWindowLanguage(WindowLanguage::Chinese);
    const QStringList chinese = chooserTexts();
    QCOMPARE(englishWords(chinese), QStringList());
    // The absence of English words alone would also hold for an empty list, so some Chinese text
    // must be present too.
    QVERIFY2(std::any_of(chinese.begin(), chinese.end(), hasChinese), qPrintable(chinese.join('|')));

    applyWindowLanguage(WindowLanguage::English);
    const QStringList english = chooserTexts();
    QCOMPARE(chineseAmong(english), QStringList());
    // These two kinds show that the details of the listing were read, and not just the buttons and
    // labels.
    QVERIFY2(english.contains(QStringLiteral("Folder")) && english.contains(QStringLiteral("DB file")),
             qPrintable(english.join('|')));
}

void TestLanguage::portToolTipFollowsTheLanguage()
{
    FormFixture f;
    f.choosePort(2); // nothing behind COM2
    f.clickOpen();
    QCOMPARE(f.panel(1), QString::fromUtf8("串口打开失败"));
    const QString chinese = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
    QVERIFY2(hasChinese(chinese), qPrintable(chinese));

    control<QAction>(f.form, "englishAction")->trigger();
    // Delivers the waiting language events at once, so the texts can be read without running the
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The port is not opened again after the switch, so the reason of the earlier failure has to
    // be given in the new language.
    const QString english = control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1);
    QVERIFY(!english.isEmpty());
    QVERIFY2(!hasChinese(english), qPrintable(english));

    control<QAction>(f.form, "chineseAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Going back must give the very same text, path and remedy included.
    QCOMPARE(control<TStatusBar>(f.form, "StatusBar1")->panelToolTip(1), chinese);
}

void TestLanguage::englishWindowShowsNoChinese()
{
    applyWindowLanguage(WindowLanguage::English);
    FormFixture f;
    const QStringList texts = shownTexts(f.form.get());
    // Without this floor a walk that found next to nothing would pass the check for Chinese below.
    QVERIFY(texts.size() > 100); // the walk reached the controls, lists and menu
    QCOMPARE(chineseAmong(texts), QStringList());
    // Machine words stay: the caption, the port entries and the hex of the secrets.
    QCOMPARE(f.form->windowTitle(), QStringLiteral("VorquellV1.1"));
    QCOMPARE(control<QComboBox>(f.form, "ComboBox_ComNum")->itemText(0), QStringLiteral(" AUTO "));
    QCOMPARE(control<QComboBox>(f.form, "ComboBox_ComNum")->itemText(12), QStringLiteral(" COM12"));
    QCOMPARE(control<QLineEdit>(f.form, "Edit_KeyCheck")->text(), QStringLiteral("5D27A9C3E14B"));
    QCOMPARE(control<TRadioGroup>(f.form, "RadioGroup_weigenNum")->Items(),
             QStringList({"Wiegand 26", "Wiegand 34", "Wiegand 42"}));
    QCOMPARE(control<TRadioGroup>(f.form, "RadioGroup_ABANum")->button(0)->text(), QStringLiteral("6H→8D"));
    QCOMPARE(control<QPushButton>(f.form, "Button_genMcard")->text(), QStringLiteral("Create master card"));
}

void TestLanguage::everyBoxAndPanelSpeaksEnglish_data()
{
    QTest::addColumn<QString>("name");
    // Only the name goes into the table, and the test looks the case up again. The steps are
    // functions and would otherwise have to be carried as test data.
    for (const QString& name : boxCases().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestLanguage::everyBoxAndPanelSpeaksEnglish()
{
    QFETCH(QString, name);
    const BoxCase box = boxCases().value(name);
    // Declared before the window, so the folder still exists while the window that was given its
    // path is being destroyed.
    QTemporaryDir records;
    EnglishWindow e(box.marker, box.unusableRecord ? records.path() : QString());
    box.steps(e);

    QStringList said = e.f.boxes->confirmations;
    // The "|" between the parts is what the expected pieces in boxCases() are written against.
    for (const RecordingBoxes::Shown& shown : e.f.boxes->shown)
        said << shown.caption + '|' + shown.text + '|' + shown.informativeText;
    // Checked before the window's texts are added, since those alone would make the list
    // non-empty.
    QVERIFY2(!said.isEmpty(), "the case showed no box");
    // The status panels and the reason in the port panel's tooltip count too.
    said += shownTexts(e.f.form.get());
    QVERIFY2(chineseAmong(said).isEmpty(), qPrintable(chineseAmong(said).join("\n")));
    // Shows that the steps reached the message they were written for; a different English box
    // would satisfy the check above.
    QVERIFY2(said.join('\n').contains(box.told), qPrintable(said.join('\n')));
}

// Causes the window cannot bring about under a test: a lock, holders and their remedies.
void TestLanguage::portDiagnosesInEnglish()
{
    applyWindowLanguage(WindowLanguage::English);
    PtyPair device;
    QTemporaryDir root;
    // A small copy of the process tree: each of the three processes has a comm file with its name
    // and an fd/3 link to the same device, so all three appear as holders of the port.
    const QString proc = root.filePath("proc");
    for (const auto& [pid, name] : {std::pair{812, "ModemManager"}, {813, "brltty"}, {814, "minicom"}}) {
        writeFile(proc + QString("/%1/comm").arg(pid), QByteArray(name) + '\n');
        QVERIFY(QDir().mkpath(proc + QString("/%1/fd").arg(pid)));
        QVERIFY(QFile::link(device.slavePath(), proc + QString("/%1/fd/3").arg(pid)));
    }
    // The diagnosis looks for holders and locks in these folders instead of the system's own, so
    // the result does not depend on what runs on the machine.
    DiagnosisSources sources;
    sources.procRoot = proc;
    sources.lockDirs = {root.filePath("lock")};
    const QString programDir = root.path() + '/';
    // The open error is made up and the same for the next three diagnoses; what differs between
    // them is the evidence in the process tree and the lock folder.
    const PortOpenFailure busy{
        3, device.slavePath(), QSerialPort::PermissionError, "Device or resource busy", {}};

    QStringList reasons;
    const PortDiagnosis held = diagnoseOpenFailure(busy, ProgramFolders{programDir, {}}, sources);
    QCOMPARE(held.fault, PortFault::HeldByProcess);
    const QString heldText = portDiagnosisText(held);
    reasons << heldText;
    // The lock's name is the device path without "/dev/" and with its slashes replaced: /dev/pts/5
    // gives LCK..pts_5.
    const QString lockFile = root.filePath("lock/LCK..") + device.slavePath().mid(5).replace('/', '_');
    // The process number is padded with blanks to ten characters: seven blanks, then 812.
    writeFile(lockFile, QByteArray("812").rightJustified(10) + '\n');
    const PortDiagnosis locked = diagnoseOpenFailure(busy, ProgramFolders{programDir, {}}, sources);
    // The three holders are still in the tree, so this also shows that a lock file is reported
    // ahead of them.
    QCOMPARE(locked.fault, PortFault::LockedByProcess);
    const QString lockedText = portDiagnosisText(locked);
    reasons << lockedText;
    // With the lock gone and a process tree without numbered entries, no holder can be named, and
    // the plain Busy is what remains.
    QVERIFY(QFile::remove(lockFile));
    sources.procRoot = root.filePath("empty-proc");
    QVERIFY(QDir().mkpath(sources.procRoot + "/self"));
    const PortDiagnosis unseen = diagnoseOpenFailure(busy, ProgramFolders{programDir, {}}, sources);
    QCOMPARE(unseen.fault, PortFault::Busy);
    reasons << portDiagnosisText(unseen);
    // From here on each call adds a reason of another kind, and all of them go through the one
    // check for Chinese below.
    reasons << portDiagnosisText(diagnoseOpenFailure(
        {4, "/dev/null", QSerialPort::UnsupportedOperationError, "Inappropriate ioctl", {}},
        ProgramFolders{programDir, {}}, sources));
    reasons << portDiagnosisText(
        diagnoseOpenFailure({5, root.filePath("gone"), QSerialPort::DeviceNotFoundError, "No such file", {}},
                            ProgramFolders{programDir, {}}, sources));
    reasons << portDiagnosisText(
        diagnoseOpenFailure({6, "/dev/null", QSerialPort::UnknownError, "Unknown error", {}},
                            ProgramFolders{programDir, {}}, sources));
    reasons << portDiagnosisText(diagnoseNoAnswer(1, device.slavePath(), QByteArray("\x15", 1)));
    reasons << openFailureText(deviceOpenFailureReason(device.slavePath(), ConnectResult{}, sources));
    QVERIFY(QDir().mkpath(root.filePath("folder")));
    // Used twice: once diagnosed by itself and once as an attempt within a search.
    const PortOpenFailure folder{7, root.filePath("folder"), QSerialPort::UnknownError, "Is a directory", {}};
    reasons << portDiagnosisText(diagnoseOpenFailure(folder, ProgramFolders{programDir, {}}, sources));
    ConnectResult search;
    // The search has two attempts that ended differently, one that carries no open failure and one
    // on a folder, so the text has to cover both.
    search.attempts = {PortAttempt{1, std::nullopt, device.slavePath(), {}}, PortAttempt{7, folder, {}, {}}};
    reasons << openFailureText(openFailureReason(0, ProgramFolders{programDir, {}}, search, sources));
    ConnectResult chosen;
    // Here the log fails and not the device, so the reason comes from the result's error and not
    // from an attempt.
    LinkProblem logFailed(LinkFault::LogNotWritten);
    logFailed.path = root.filePath("202601010000.Log");
    logFailed.fileError = {FileFault::Directory, SystemError(QStringLiteral("Is a directory"))};
    chosen.error = logFailed;
    reasons << openFailureText(openFailureReason(1, ProgramFolders{programDir, {}}, chosen, sources));

    for (const QString& reason : reasons)
        QVERIFY2(!hasChinese(reason), qPrintable(reason));
    for (const char* holder : {"ModemManager (pid 812)", "brltty (pid 813)", "minicom (pid 814)"})
        QVERIFY2(heldText.contains(holder), qPrintable(heldText));
    // Several holders stand in one list, parted by a comma after each process number.
    QVERIFY2(heldText.contains("), "), qPrintable(heldText));
    // The remedies of the several holders stand as sentences of their own.
    QVERIFY2(heldText.contains("disable --now ModemManager). brltty"), qPrintable(heldText));
    // The advice for brltty is followed by the general sentence, which serves a program without a
    // remedy of its own, here minicom.
    QVERIFY2(heldText.endsWith("plug it in again. Close the program that holds it, then open the port."),
             qPrintable(heldText));
    QVERIFY2(lockedText.contains("ModemManager (pid 812) (lock file "), qPrintable(lockedText));
}

// The settings file's words are the tools' English; switched to Chinese, the window says them in
// Chinese with the rest of its box.
void TestLanguage::settingsFileFaultInTheChineseWindowIsChinese()
{
    // Starts in English, so that choosing Chinese is a real change and has to be stored.
    applyWindowLanguage(WindowLanguage::English);
    FormFixture f;
    const QString settings = userSettings().fileName();
    QVERIFY(QDir().mkpath(settings));
    control<QAction>(f.form, "chineseAction")->trigger();
    // Removed before the checks: a failed check leaves the function, and cleanup() would not
    // delete a folder.
    QVERIFY(QDir(settings).removeRecursively());
    QCOMPARE(f.boxes->shown.size(), 1);
    const QString text = f.boxes->shown.at(0).text;
    const QString kept = QString::fromUtf8("界面语言只在本次运行中有效，下次启动时不会保留：");
    QVERIFY2(text.startsWith(kept + settings), qPrintable(text));
    // What is left after the fixed sentence and the path. The path has to be cut off first, as its
    // Latin letters would count as English words.
    const QString reason = text.mid(kept.size() + settings.size());
    QVERIFY2(hasChinese(reason) && !reason.contains(QRegularExpression("[A-Za-z]{3,}")), qPrintable(text));
}

void TestLanguage::everyTranslationIsFinishedAndKeepsItsPlaceholders()
{
    const QList<Translation> all = translations();
    // An unreadable or nearly empty file would let the loop below pass without checking much.
    QVERIFY(all.size() > 100);
    for (const Translation& t : all) {
        const QString where = t.context + ": " + t.source;
        QVERIFY2(t.finished && !t.text.isEmpty(), qPrintable(where));
        QVERIFY2(!hasChinese(t.text), qPrintable(where));
        QVERIFY2(placeholders(t.text) == placeholders(t.source), qPrintable(where + " -> " + t.text));
        // A message that starts a line or a sentence in the source does so in English too.
        QCOMPARE(t.text.startsWith('\n'), t.source.startsWith('\n'));
    }
}

void TestLanguage::menuChoiceSwitchesInPlaceAndIsKept()
{
    FormFixture f;
    // The starting texts, kept to be compared after the switch there and back.
    const QStringList chinese = shownTexts(f.form.get());

    // The submenu of the free area's context menu, after the profile commands.
    const QList<QAction*> menu = f.form->actions();
    QCOMPARE(menu.at(0), control<QAction>(f.form, "saveProfileAction"));
    QCOMPARE(menu.at(2), control<QAction>(f.form, "previewAction"));
    // The language menu comes last, set apart by the separator just before it.
    QVERIFY(menu.at(menu.size() - 2)->isSeparator());
    QCOMPARE(menu.last()->text(), QStringLiteral("界面语言 / &Language"));
    QCOMPARE(menu.last()->menu()->actions(), QList<QAction*>({control<QAction>(f.form, "chineseAction"),
                                                              control<QAction>(f.form, "englishAction")}));
    QVERIFY(control<QAction>(f.form, "chineseAction")->isChecked());

    control<QAction>(f.form, "englishAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(userSettings().value(WindowLanguageSetting).toString(), QStringLiteral("en"));
    // Asked without an option, as at the next start, the stored choice decides.
    QCOMPARE(startLanguage(std::nullopt), WindowLanguage::English);
    QVERIFY(control<QAction>(f.form, "englishAction")->isChecked());
    QVERIFY(!control<QAction>(f.form, "chineseAction")->isChecked());
    const QStringList english = shownTexts(f.form.get());
    QCOMPARE(chineseAmong(english), QStringList());
    // Switched in place, the window reads as one started in English.
    {
        // A second window, built while English is in force, gives the texts to compare with. The
        // inner scope destroys it before the first one is switched back.
        FormFixture started;
        QCOMPARE(shownTexts(started.form.get()), english);
    }
    // A choice that could be stored is made without a box; only a failure to keep it is told.
    QVERIFY(f.boxes->shown.isEmpty());

    control<QAction>(f.form, "chineseAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(userSettings().value(WindowLanguageSetting).toString(), QStringLiteral("zh"));
    QCOMPARE(startLanguage(std::nullopt), WindowLanguage::Chinese);
    // Byte for byte the texts of before.
    QCOMPARE(shownTexts(f.form.get()), chinese);
}

// The choice is written into the file that holds a site's own key and password.
void TestLanguage::keptChoiceLeavesTheBuiltinSecrets()
{
    // The file has a comment and a quoted value, as when written by hand. Storing the language
    // must add to it and leave the other section readable with the same values.
    writeFile(userSettings().fileName(),
              "; the site's start values\n[builtin]\ncardKey=0123456789AB\nconfigPassword=\"FEDCBA98\"\n");
    FormFixture f;
    control<QAction>(f.form, "englishAction")->trigger();

    QCOMPARE(userSetting(WindowLanguageSetting), std::optional<QString>("en"));
    const BuiltinSecrets secrets = readBuiltinSecrets();
    QCOMPARE(secrets.cardKey, QStringLiteral("0123456789AB"));
    QCOMPARE(secrets.configPassword, QStringLiteral("FEDCBA98"));
    QVERIFY(f.boxes->shown.isEmpty());
}

void TestLanguage::panelsFollowTheLanguage()
{
    FakeWriter writer;
    FormFixture f;
    f.attach(1, writer.slavePath());
    f.choosePort(1);
    f.clickOpen();
    FormFixture::settle();
    f.clickGenerate();
    // One panel shows the port and another the last result, so the switch has to translate texts
    // that came from earlier events, with the port number kept in them.
    QCOMPARE(f.panel(1), QStringLiteral("打开串口COM1"));
    QCOMPARE(f.panel(3), QStringLiteral("生成母卡执行成功"));

    control<QAction>(f.form, "englishAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(f.panel(0), QStringLiteral("Port:"));
    QCOMPARE(f.panel(1), QStringLiteral("Port COM1 open"));
    QCOMPARE(f.panel(3), QStringLiteral("Master card created"));

    control<QAction>(f.form, "chineseAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(f.panel(1), QStringLiteral("打开串口COM1"));
    QCOMPARE(f.panel(3), QStringLiteral("生成母卡执行成功"));
    // Closing the port empties both panels. Switching the language afterwards must not bring the
    // old port or result back.
    f.clickClose();
    control<QAction>(f.form, "englishAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(f.panel(1), QString());
    QCOMPARE(f.panel(3), QString());
}

void TestLanguage::previewFollowsTheLanguage()
{
    FormFixture f;
    control<QAction>(f.form, "previewAction")->trigger();
    auto* preview = f.form->findChild<ReaderOutputPreview*>();
    QVERIFY(preview);
    // Four bytes, of which Wiegand 26 keeps three. The one left out can take 256 values, which is
    // the number of cards the warning gives for each number.
    QTest::keyClicks(preview->cardInput(), "E4 3A C9 D2");
    QVERIFY(preview->findChild<QLabel*>("warning")->text().contains(QStringLiteral("张卡")));

    // Switched while open, it speaks English at once.
    control<QAction>(f.form, "englishAction")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The texts of each later state are added to this list, so one check at the end covers them
    // all.
    QStringList texts = shownTexts(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Reader output preview"));
    QCOMPARE(preview->findChild<QLabel*>("warning")->text(),
             QStringLiteral("Note: Wiegand 26 keeps 3 of the 4 bytes read, so 256 cards share each number."));
    QCOMPARE(preview->findChild<QLabel*>("parityBitsLow")->text(), QStringLiteral("even 0, odd 1"));

    // Every state it can be in: an ABA split format, a card still being typed or not hex, the
    // block, a range with no known output, and the window's rejection.
    const std::function<void()> states[] = {
        [&] { control<TRadioGroup>(f.form, "RadioGroup_outmode")->setItemIndex(1); },
        [&] { control<TRadioGroup>(f.form, "RadioGroup_ABANum")->setItemIndex(4); },
        [&] { QTest::keyClick(preview->cardInput(), Qt::Key_Backspace); },
        [&] { QTest::keyClicks(preview->cardInput(), "x"); },
        [&] { preview->cardInput()->clear(); },
        [&] { control<TRadioGroup>(f.form, "RadioGroup_outdatamode0_1")->setItemIndex(1); },
        [&] { QTest::keyClicks(preview->cardInput(), "00112233445566778899AABBCCDDEEFF"); },
        [&] { control<QComboBox>(f.form, "ComboBox_BlockStartAdr")->setCurrentIndex(9); },
        [&] { control<QComboBox>(f.form, "ComboBox_BlockEndAdr")->setCurrentIndex(15); },
        [&] { control<QLineEdit>(f.form, "Edit_KeyCheck")->setText("123"); },
    };
    // The steps build on one another and must stay in this order: Backspace leaves half a byte,
    // "x" then adds something that is not hex, and the block bytes are typed only after the input
    // was cleared and Mode1 chosen. The texts are gathered after each step, since the next one may
    // replace them.
    for (const auto& step : states) {
        step();
        texts += shownTexts(preview);
    }
    QVERIFY(texts.size() > 50);
    QVERIFY2(chineseAmong(texts).isEmpty(), qPrintable(chineseAmong(texts).join('\n')));
    // The last step enters a key of three digits. Its rejection among the texts shows that the
    // preview followed the main window to the end.
    QVERIFY(texts.join('\n').contains("Invalid card key"));
}

void TestLanguage::textsFitTheFixedLayout_data()
{
    QTest::addColumn<WindowLanguage>("language");
    QTest::newRow("English") << WindowLanguage::English;
    QTest::newRow("Chinese") << WindowLanguage::Chinese;
}

// Run at scale 1 and, as tst_language_scale2, at QT_SCALE_FACTOR=2.
void TestLanguage::textsFitTheFixedLayout()
{
    QFETCH(WindowLanguage, language);
    applyWindowLanguage(language);
    FormFixture f;
    // Measured only once the window is on the screen, when its fonts and geometry are settled.
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QVERIFY2(cutTexts(*f.form).isEmpty(), qPrintable(cutTexts(*f.form).join("; ")));

    // The longest texts the panels take.
    const QString port = QCoreApplication::translate("Vorquell::TForm_Com", "打开串口COM%1").arg(12);
    const QString failed = QCoreApplication::translate("Vorquell::TForm_Com", "串口打开失败");
    const QString lost = QCoreApplication::translate("Vorquell::TForm_Com", "串口已断开");
    const QString shared =
        QCoreApplication::translate("Vorquell::TForm_Com", "打开串口COM%1（被占用）").arg(12);
    const QStringList results = {
        QCoreApplication::translate("Vorquell::WriteOutcome", "生成母卡执行成功"),
        QCoreApplication::translate("Vorquell::WriteOutcome", "生成母卡执行失败"),
        QCoreApplication::translate("Vorquell::WriteOutcome", "结果未知，请检查这张卡")};
    for (const QString& text : QStringList{port, failed, lost, shared}) {
        // The text is put straight into the panel, so the state behind it need not be brought
        // about. Panel 1 is the one for the port, panel 3 the one for the result.
        control<TStatusBar>(f.form, "StatusBar1")->setPanelText(1, text);
        QVERIFY2(cutTexts(*f.form).isEmpty(), qPrintable(cutTexts(*f.form).join("; ")));
    }
    for (const QString& text : results) {
        control<TStatusBar>(f.form, "StatusBar1")->setPanelText(3, text);
        QVERIFY2(cutTexts(*f.form).isEmpty(), qPrintable(cutTexts(*f.form).join("; ")));
    }
}

// All cases run in this one application object, where an installed translation stays until it is
// replaced; hence the reset in cleanup().
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
