// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/form_com.h"
#include "app/vclwidgets.h"
#include "link/portmap.h"
#include "mastercard/writersession.h"
#include "tests/app/formcontrols.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace Vorquell {

// Message boxes that record what they were asked to show and the state of the window at
// that moment, instead of running a modal loop.
class RecordingBoxes : public MessageBoxes
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QString informativeText; // below the text: why, and what to do
        bool generateEnabled;
        QString resultPanel;
    };

    void inform(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon icon,
                const QString& informativeText) override
    {
        shown.append({caption, text, icon, informativeText,
                      form && control<QPushButton>(form, "Button_genMcard")->isEnabled(),
                      form ? control<TStatusBar>(form, "StatusBar1")->panelText(3) : QString()});
    }

    Answer confirm(QWidget*, const QString& caption, const QString& text) override
    {
        confirmations.append(caption + '|' + text);
        return confirmAnswer;
    }

    TForm_Com* form = nullptr;
    QList<Shown> shown;
    QStringList confirmations;
    Answer confirmAnswer = Answer::Yes;
};

// The real window in a program directory of its own, whose COMn entries lead to the test's
// pseudo-terminals.
class FormFixture
{
public:
    // What stands in the program directory under the log marker's name at start.
    enum class Marker
    {
        None,
        File,
        Directory
    };

    // The writer's own limits, for tests of a wait that must end well before its limit.
    static constexpr WaitLimits RealLimits{};
    // Shortened so no suite sits out the writer's 1.5 s; the first look keeps its 20 ms.
    static constexpr WaitLimits QuickLimits{std::chrono::milliseconds(20), std::chrono::milliseconds(300)};
    static constexpr int QuickLimitMs = static_cast<int>(QuickLimits.limit.count());

    explicit FormFixture(Marker marker = Marker::None, WaitLimits limits = QuickLimits,
                         const QString& issuedRecordPath = {})
    {
        if (marker == Marker::File) {
            QFile file(dir.filePath("writelog.txt"));
            (void)file.open(QIODevice::WriteOnly);
        } else if (marker == Marker::Directory) {
            QDir(dir.path()).mkdir("writelog.txt");
        }
        FormEnvironment env;
        env.programDir = dir.path() + '/';
        const QString programDir = env.programDir;
        env.portMap = [this, programDir] {
            return PortMap(programDir, systemPorts);
        };
        env.messageBoxes = boxes;
        // The profile commands get the test's answers, never a modal file dialog.
        env.chooseProfileToLoad = [this](QWidget*) {
            ++profileChoices;
            return loadChoice;
        };
        env.chooseProfileToSave = [this](QWidget*) {
            ++profileChoices;
            return saveChoice;
        };
        env.chooseIssuedRecord = [this](QWidget*) {
            ++recordChoices;
            return recordChoice;
        };
        env.waitLimits = limits;
        env.issuedRecordPath = issuedRecordPath;
        form = std::make_unique<TForm_Com>(env);
        boxes->form = form.get();
        form->show();
        form->openIssuedRecordAtStart(); // as the program does
    }

    void attach(int n, const QString& devicePath)
    {
        QFile::link(devicePath, dir.filePath(QString("COM%1").arg(n)));
    }

    void choosePort(int index) { control<QComboBox>(form, "ComboBox_ComNum")->setCurrentIndex(index); }
    void clickOpen() { QTest::mouseClick(control<QPushButton>(form, "Button1"), Qt::LeftButton); }
    void clickClose() { QTest::mouseClick(control<QPushButton>(form, "Button2"), Qt::LeftButton); }
    void clickGenerate() { QTest::mouseClick(control<QPushButton>(form, "Button_genMcard"), Qt::LeftButton); }
    QString panel(int i) const { return control<TStatusBar>(form, "StatusBar1")->panelText(i); }

    // Lets the application go idle for a moment, as after an operator's input, so the
    // actions' update rules run (QTest::qWait never lets the loop block).
    static void settle(int ms = 30)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QString loadChoice;
    ProfileSaveChoice saveChoice;
    int profileChoices = 0; // how often a profile command asked for a file
    QString recordChoice;   // the issuance record command's answer
    int recordChoices = 0;
    // The system's serial ports, for numbers without a COMn entry; none unless a test sets them.
    QStringList systemPorts;

    QTemporaryDir dir;
    std::shared_ptr<RecordingBoxes> boxes = std::make_shared<RecordingBoxes>();
    std::unique_ptr<TForm_Com> form;
};

// Clicks choice `index` of a radio group on its indicator, where an operator clicks; the
// button's middle may be bare background.
inline void clickItem(TRadioGroup* group, int index)
{
    QRadioButton* button = group->button(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    FormFixture::settle();
}

// Picks an entry of a drop-down list with the keyboard, as an operator can.
inline void pickWithKeys(QComboBox* list, int index)
{
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    FormFixture::settle();
}

} // namespace Vorquell
