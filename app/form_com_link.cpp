// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_com.h"
#include "app/form_com_openreason.h"
#include "app/portholdersurvey.h"
#include "app/vclwidgets.h"
#include "mastercard/writersession.h"
#include "tools/words/linkwords.h"
#include "tools/words/portwords.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace Vorquell {

void TForm_Com::portConnected(int n)
{
    PortReady = true;
    Button_genMcard->setEnabled(true);
    setStatusPanel(PortPanel, [n] { return tr("打开串口COM%1").arg(n); });
    setPortToolTip({});
    // Opened as always, but another program holding the line too may take the writer's answers:
    // panel 1 says so as soon as it is known, while the port is still the one surveyed.
    if (!m_holderSurvey) {
        m_holderSurvey = new PortHolderSurvey(this);
        connect(m_holderSurvey, &PortHolderSurvey::surveyed, this,
                [this](int port, const QString& path, const QList<ProcessInfo>& holders) {
                    if (holders.isEmpty() || !PortReady || path != m_session->devicePath())
                        return;
                    setStatusPanel(PortPanel, [port] { return tr("打开串口COM%1（被占用）").arg(port); });
                    setPortToolTip([port, path, holders] { return sharedPortText(port, path, holders); });
                });
    }
    m_holderSurvey->start(n, m_session->devicePath());
}

void TForm_Com::portOpenFailed(std::function<QString()> reason)
{
    setStatusPanel(PortPanel, [] { return tr("串口打开失败"); });
    showOpenFailureReason(*StatusBar1, PortPanel, reason());
    m_portToolTip = reason;
    showInformation(tr("错误提示"), tr("串口通信错误 "), reason());
}

void TForm_Com::setPortToolTip(std::function<QString()> text)
{
    StatusBar1->setPanelToolTip(PortPanel, text ? text() : QString());
    m_portToolTip = std::move(text);
}

void TForm_Com::Action_OpenComExecute()
{
    const Result<int, ConnectFault> connected =
        m_session->open({ComboBox_ComNum->currentIndex(), {}}, [this] { return m_closing; });
    if (connected.ok()) {
        portConnected(*connected);
        return;
    }
    switch (connected.fault().end) {
    case ConnectEnd::NoWriter:
        portOpenFailed([reason = connected.fault().reason] { return openFailureText(reason); });
        return;
    case ConnectEnd::Stopped:
        return;
    case ConnectEnd::Failed:
        showDefaultErrorReport(linkProblemText(*connected.fault().error));
        return;
    }
}

void TForm_Com::Action_CloseComExecute()
{
    m_session->close();
    PortReady = false;
    setStatusPanel(PortPanel);
    setPortToolTip({});
    setStatusPanel(ResultPanel);
    Button_genMcard->setEnabled(false);
}

void TForm_Com::onPortLost(const LinkProblem& loss)
{
    reportPortLoss(loss); // on standard error
    auto reason = [loss] {
        return portLossText(loss);
    };
    PortReady = false;
    Button_genMcard->setEnabled(false);
    // Panel 3 keeps the last card's result; panel 1 says the port was lost, whatever was going on.
    setStatusPanel(PortPanel, [] { return tr("串口已断开"); });
    setPortToolTip(reason);
    // A command under way (a probe, a write) ends at once and reports it itself: the writer
    // session ends its wait. So does an opening whose probe was judged when the loss came.
    if (m_session->isBusy() || m_session->connecting() || m_writing)
        return;
    // The writer went away between commands, or right after its probe was judged: the box says
    // why, once the port's own signal has returned.
    QTimer::singleShot(0, this,
                       [this, reason] { showInformation(tr("错误提示"), tr("串口通信错误 "), reason()); });
}

} // namespace Vorquell
