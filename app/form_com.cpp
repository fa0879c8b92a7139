// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"

#include "app/issuedrecorddialog.h"
#include "app/profiledialogs.h"
#include "app/vclwidgets.h"
#include "link/portmap.h"
#include "mastercard/writersession.h"
#include "tools/words/environmentwords.h"
#include "tools/words/linkwords.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <exception>
#include <utility>

namespace Vorquell {

// Fills in only the folders. The callbacks and message boxes stay empty for the constructor to
// supply, and a folder fault is logged as a warning without stopping the start.
FormEnvironment defaultFormEnvironment()
{
    FormEnvironment environment;
    const ProgramFolders folders = ProgramFolders::current();
    environment.programDir = folders.program;
    environment.userFolders = folders.user;
    for (const UserFolderFault& fault : std::as_const(environment.userFolders.faults))
        qWarning("%s", qPrintable(userFolderFaultText(fault)));
    return environment;
}

TForm_Com::TForm_Com(FormEnvironment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment))
{
    // Each piece left empty is the real one.
    if (!m_environment.messageBoxes)
        m_environment.messageBoxes = std::make_shared<ModalMessageBoxes>();
    if (!m_environment.portMap) {
        m_environment.portMap = [folders =
                                     ProgramFolders{m_environment.programDir, m_environment.userFolders}] {
            return PortMap::current(folders);
        };
    }
    if (!m_environment.chooseProfileToLoad)
        m_environment.chooseProfileToLoad = chooseProfileToLoad;
    if (!m_environment.chooseProfileToSave)
        m_environment.chooseProfileToSave = chooseProfileToSave;
    if (!m_environment.chooseIssuedRecord)
        m_environment.chooseIssuedRecord = chooseIssuedRecordFile;
    m_session = std::make_unique<WriterSession>(m_environment.programDir, m_environment.userFolders,
                                                m_environment.waitLimits);
    m_session->setPortMap(m_environment.portMap);
    m_session->useRecord(m_environment.issuedRecordPath);

    buildControls();
    bindEvents();
    FormCreate();
    installUpdateRules();
    installProfileCommands();
    installDiagnosisCommands();
    installLastChoices();
    installAboutCommand();
    installLanguageMenu();
    installMenuKeys();
    retranslateUi();
}

// Defined here, where WriterSession is a complete type. The header only declares it, and
// unique_ptr needs the full type to delete it.
TForm_Com::~TForm_Com() = default;

const WriterSession& TForm_Com::session() const
{
    return *m_session;
}

void TForm_Com::bindEvents()
{
    connect(m_session.get(), &WriterSession::portLost, this,
            [this](const LinkProblem& loss) { onPortLost(loss); });

    connect(Action_OpenCom, &QAction::triggered, this,
            [this] { guarded([this] { Action_OpenComExecute(); }); });
    connect(Action_CloseCom, &QAction::triggered, this,
            [this] { guarded([this] { Action_CloseComExecute(); }); });
    connect(Action_BuidCard, &QAction::triggered, this,
            [this] { guarded([this] { Action_BuidCardExecute(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { runAction(Action_OpenCom); });
    connect(Button2, &QPushButton::clicked, this, [this] { runAction(Action_CloseCom); });
    connect(Button_genMcard, &QPushButton::clicked, this, [this] { runAction(Action_BuidCard); });

    connect(RadioGroup_cardnum, &TRadioGroup::Click, this,
            [this] { guarded([this] { RadioGroup_cardnumClick(); }); });
    connect(CheckBox_cardflagsave, &QCheckBox::toggled, this,
            [this] { guarded([this] { CheckBox_cardflagsaveClick(); }); });
    // The window's own selections are made with signals blocked, so only the operator's reach here.
    connect(ComboBox_SectorNum, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { ComboBox_SectorNumChange(); }); });
}

void TForm_Com::runAction(QAction* action)
{
    // A command never starts inside another one's wait; the click is dropped.
    if (m_session->isBusy() || m_closing)
        return;
    guarded([this] { runUpdateRules(); });
    action->trigger();
}

void TForm_Com::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        // Qt's and the library's own failures (memory, a bad container access) end the command too.
        showDefaultErrorReport(QString::fromLocal8Bit(error.what()));
    }
}

void TForm_Com::showDefaultErrorReport(const QString& text)
{
    // A modal box opened now would hold up the unwinding command behind a window that is already
    // closing.
    if (m_closing)
        return;
    m_environment.messageBoxes->inform(this, QCoreApplication::applicationName(), text,
                                       QMessageBox::Critical);
}

void TForm_Com::showInformation(const QString& caption, const QString& text, const QString& informativeText)
{
    if (m_closing)
        return;
    m_environment.messageBoxes->inform(this, caption, text, QMessageBox::Information, informativeText);
}

void TForm_Com::showError(const QString& caption, const QString& text)
{
    if (m_closing)
        return;
    m_environment.messageBoxes->inform(this, caption, text, QMessageBox::Critical);
}

void TForm_Com::setStatusPanel(int index, std::function<QString()> text)
{
    // The text function is called before it is moved into m_panelTexts, where it is kept so the
    // text can be made again. An empty function clears the panel and also replaces the stored one,
    // so an old text cannot return.
    StatusBar1->setPanelText(index, text ? text() : QString());
    m_panelTexts[index] = std::move(text);
}

QString TForm_Com::endOfSessionHold() const
{
    return m_session->cardOnTheWriter() ? tr("正在写卡，写完后程序自行退出") : QString();
}

void TForm_Com::closeEvent(QCloseEvent* event)
{
    // Once the frame is out the writer may be writing the card: its reply is waited for,
    // logged and recorded, and the window closes after that.
    if (m_session->cardOnTheWriter()) {
        m_closeAfterWrite = true;
        event->ignore();
        return;
    }
    keepChoicesForTheNextStart();
    // Any other wait ends now rather than running out its limit behind a closed window.
    m_closing = true;
    m_session->abort();
    QWidget::closeEvent(event);
}

} // namespace Vorquell
