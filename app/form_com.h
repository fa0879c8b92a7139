// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/messageboxes.h"
#include "app/windowlanguage.h"
#include "link/timedexchange.h"
#include "link/userfolders.h"
#include "mastercard/issuancerecord.h"
#include "protocol/cardconfiguration.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace Vorquell {

class TRadioGroup;
class TStatusBar;
class PortMap;
struct WriteReport;
struct CardReport;
struct IssuanceFault;
class WriterSession;
class ReaderOutputPreview;
class PortHolderSurvey;

struct Profile;

// Where the operator chose to save a profile; an empty path means the choice was cancelled.
struct ProfileSaveChoice
{
    QString path;
    bool withSecrets = false; // the card key and password go with it, in an owner-only file
};

// What the window takes from its surroundings; tests replace each piece, and the window fills
// in the real one for each piece left empty.
struct FormEnvironment
{
    QString programDir;                         // ends in '/'; marker, COMn entries and log; empty: none
    UserFolders userFolders;                    // the same for a user; empty: none
    std::function<PortMap()> portMap;           // number-to-device map, taken once per command
    std::shared_ptr<MessageBoxes> messageBoxes; // modal boxes
    // File choosers for the profile commands; an empty path means cancelled.
    std::function<QString(QWidget* parent)> chooseProfileToLoad;
    std::function<ProfileSaveChoice(QWidget* parent)> chooseProfileToSave;
    QString issuedRecordPath; // --issued FILE or the kept choice: where the write attempts are recorded
    // The file chooser of the issuance record command; an empty path means cancelled.
    std::function<QString(QWidget* parent)> chooseIssuedRecord;
    WaitLimits waitLimits; // the card writer's own unless a test shortens them
};

// The program's own directory and the user's folders; the rest as the window fills it in.
FormEnvironment defaultFormEnvironment();

class TForm_Com : public QWidget
{
    Q_OBJECT

    // The controller's state, to look at: it changes only through the window's commands.
    Q_PROPERTY(bool PortReady READ portReadyState)
    Q_PROPERTY(bool LockConfirmPending READ lockConfirmPendingState)

public:
    explicit TForm_Com(FormEnvironment environment = defaultFormEnvironment(), QWidget* parent = nullptr);
    ~TForm_Com() override;

    // The writer session the window drives: its port, its exchange's buffer and stamps, its
    // log and its record, to look at.
    const WriterSession& session() const;
    // Why a logoff or a shutdown must wait, shown by a system that lists what holds it: a card
    // on the writer. Empty while the window may go at once.
    QString endOfSessionHold() const;

    // The commands of the buttons, as the operator's press runs them once the update rules let it.
    void Action_OpenComExecute();
    void Action_CloseComExecute();
    void Action_BuidCardExecute();
    // Creation: fills the lists and sets the start state.
    void FormCreate();

    // The configuration the controls show.
    CardConfiguration readCardConfiguration() const;

    // With --issued, checks at start that the record can take rows; when it cannot, says so and
    // the window writes no card.
    void openIssuedRecordAtStart();
    // The record the window appends to, empty for none.
    QString issuedRecordPath() const;

    // Profiles: the choices shown as if the operator had made them, and back.
    void loadStartProfile(const QString& path, const QString& secretsPath);
    void applyProfile(const Profile& profile);
    Profile currentProfile(const QString& name) const;
    // "载入配置…" (Ctrl+O): asks for a file and shows its choices.
    void loadProfileCommand();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Components, in the order operators' documentation lists them.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox_ComNum = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QObject* ActionList1 = nullptr;
    QFrame* Panel5 = nullptr;
    QAction* Action_SendData = nullptr; // no handler and no control: kept as the window always had it
    QAction* Action_OpenCom = nullptr;
    QAction* Action_CloseCom = nullptr;
    QFrame* Panel6 = nullptr;
    TRadioGroup* RadioGroup_cardnum = nullptr;
    TRadioGroup* RadioGroup_outdatamode0_1 = nullptr;
    TRadioGroup* RadioGroup_outmode = nullptr;
    TRadioGroup* RadioGroup_weigenNum = nullptr;
    TRadioGroup* RadioGroup_ABANum = nullptr;
    QGroupBox* GroupBox_DataOrder = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox_SectorNum = nullptr;
    QComboBox* ComboBox_BlockNum = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox_BlockStartAdr = nullptr;
    QComboBox* ComboBox_BlockEndAdr = nullptr;
    QLabel* Label9 = nullptr;
    QRadioButton* RadioButton_OrderHigh = nullptr;
    QRadioButton* RadioButton_OrderLow = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckBox_cardflagsave = nullptr;
    TRadioGroup* RadioGroup_KeyCheck = nullptr;
    QLineEdit* Edit_KeyCheck = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    TRadioGroup* RadioGroup_KeySet = nullptr;
    QLineEdit* Edit_KeySet = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* Button_genMcard = nullptr;
    QAction* Action_BuidCard = nullptr;
    TRadioGroup* RadioGroup_impluse = nullptr;
    QComboBox* ComboBox_implusewidth = nullptr;
    QComboBox* ComboBox_impluseinterval = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QFrame* Panel7 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // State of the run.
    bool PortReady = false;
    bool LockConfirmPending = false;
    bool portReadyState() const { return PortReady; }
    bool lockConfirmPendingState() const { return LockConfirmPending; }

    void FillPortList();

    // Control-state rules.
    void Action_OpenComUpdate();
    void Action_BuidCardUpdate();
    void CheckBox_cardflagsaveClick();
    void RadioGroup_cardnumClick();
    void ComboBox_SectorNumChange();

    // The record chosen in the window, or none for an empty path, kept for later starts. A file
    // that cannot keep rows is refused and changes nothing: the fault returned says why, none
    // when the choice was taken.
    std::optional<IssuanceRecordFault> useIssuedRecord(const QString& path);

    // The free area's "端口诊断…" and "发卡记录…": each opens its dialog, or raises it.
    void portDoctorCommand();
    void issuedRecordCommand();
    QAction* portDoctorAction = nullptr;   // Ctrl+D and the context menu
    QAction* issuedRecordAction = nullptr; // Ctrl+I and the context menu
    QPointer<QDialog> portDoctor;
    QPointer<QDialog> issuedRecordDialog;

    // The loaded profile's name, marked once the window's choices are no longer the profile's.
    QString recordedProfileName() const;
    void saveProfileCommand();
    QAction* saveProfileAction = nullptr; // Ctrl+S and the context menu
    QAction* loadProfileAction = nullptr; // Ctrl+O and the context menu
    // What a reader configured by the window's choices sends for a card; Ctrl+P and the context menu.
    void showReaderOutputPreview();
    QAction* previewAction = nullptr;
    // The free area's submenu "界面语言 / Language": its two choices, the window's language checked.
    QAction* chineseAction = nullptr;
    QAction* englishAction = nullptr;
    QMenu* languageMenu = nullptr; // Ctrl+L opens it where the focus is

    void buildControls();
    void buildActions();
    void buildCommandPanels();
    void buildChoicePanel();
    void chainTabOrders();
    // Gives every list and edit box the name of the label beside it, so a screen reader says
    // "密钥：" for the key box. Changes nothing that is seen, and no tab order.
    void nameControlsByTheirLabels();
    void retranslateUi();
    void bindEvents();
    // Runs an action's command the way a button press does: update rules first, then the
    // command if its action is still enabled, with any error shown as the default report.
    void runAction(QAction* action);
    // Runs a handler Qt calls so that nothing it raises crosses the event loop.
    void guarded(const std::function<void()>& handler);
    void showDefaultErrorReport(const QString& text);
    void showInformation(const QString& caption, const QString& text, const QString& informativeText = {});
    // A failure the operator must act on, with the error icon; the write's and the port's own
    // failures keep the information icon they always had.
    void showError(const QString& caption, const QString& text);
    void onPortLost(const LinkProblem& loss);
    // Made again in the new language when it changes; no text empties the panel.
    void setStatusPanel(int index, std::function<QString()> text = {});
    void portConnected(int n);
    void portOpenFailed(std::function<QString()> reason);
    // Made again in the new language too; none empties it.
    void setPortToolTip(std::function<QString()> text);
    // The one place where a write's end becomes texts, panel 3 and the generate button.
    void showWriteOutcome(const WriteReport& report);
    // With a record, appends the attempt to it; returns the operator's text when the row could
    // not be written, empty otherwise.
    QString recordAttempt(const CardReport& card);
    // Once the record cannot be kept, a card written would go unrecorded: the box says why.
    bool refusedForTheRecord();
    // Records the cards that earlier runs left on the writer and tells the operator of each.
    void recoverEarlierCards();
    // The operator's words for a record that cannot be kept.
    QString unusableRecordText(const IssuanceFault& fault) const;
    // What the operator does about it: another file, or no record, through the record dialog.
    QString unusableRecordRemedy() const;
    // The generate button comes back only while the writer is connected.
    void restoreGenerateButton();
    // The actions' update events: run when the application goes idle and before a command.
    void installUpdateRules();
    void runUpdateRules();
    void installProfileCommands();
    void installDiagnosisCommands();
    void installLanguageMenu();
    // The menu's check item "启动时恢复上次的选择", off unless turned on: with it on, the start takes up
    // the last run's choices (never a secret nor the lock tick), kept as the window closes.
    void installLastChoices();
    void keepChoicesForTheNextStart();
    // "关于…" (F1), the last command before the language submenu.
    void installAboutCommand();
    void aboutCommand();
    // Panel 3's tooltip once a card was written: the cards of this run and the record's rows.
    void showRunTally();
    // Shift+F10 and the Menu key open the free area's menu from any control without a menu of its own.
    void installMenuKeys();
    QPoint focusedControlCentre() const; // where a menu opened by a key shows
    void chooseLanguage(WindowLanguage language);
    // A profile's path at fault, or else the reader's own words, and what to do.
    void showProfileError(const QString& what, const QString& path, bool saving, const QString& error);
    QByteArray chosenSettings() const; // everything chosen, to compare with the loaded profile
    // The reverse of readCardConfiguration: the controls set as the operator would set them.
    void showCardConfiguration(const CardConfiguration& configuration);

    static constexpr int PortPanel = 1;
    static constexpr int ResultPanel = 3;
    std::map<int, std::function<QString()>> m_panelTexts; // the texts of panels 1 and 3
    std::function<QString()> m_portToolTip;               // why panel 1 says what it says

    FormEnvironment m_environment;
    std::unique_ptr<WriterSession> m_session;
    bool m_closing = false;
    bool m_closeAfterWrite = false; // asked to close while the writer may be writing a card
    bool m_writing = false;         // a card is being written: a loss of its port is the write's to tell
    bool m_rulesRunning = false;
    QString m_profileName;                      // the loaded profile's, for the issuance record
    QByteArray m_profileChoicesText;            // its choices as loaded, to tell when they changed
    int m_cardAttempts = 0;                     // write attempts recorded in this run
    ReaderOutputPreview* m_preview = nullptr;   // made the first time it is asked for
    PortHolderSurvey* m_holderSurvey = nullptr; // made at the first opening
    QAction* m_aboutAction = nullptr;
    QAction* m_restoreChoicesAction = nullptr;
    QPointer<QDialog> m_aboutBox;
    int m_cardsWritten = 0; // cards the writer reported written in this run
};

} // namespace Vorquell
