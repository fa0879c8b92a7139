#include "app/form_com_Gencard.h"
#include "app/form_com_openreason.h"
#include "app/vclwidgets.h"
#include "link/apdcomport.h"
#include "link/exchangelog.h"
#include "link/openfailurereason.h"
#include "link/portmap.h"
#include "link/timedexchange.h"
#include "link/writerconnection.h"
#include "tools/words/portwords.h"

#include <QComboBox>
#include <QPushButton>

namespace Vorquell {

void TForm_Com::ApdComPort1Trigger(TApdComPort* CP, quint16 Msg, quint16 TriggerHandle, quint16 Data)
{
    Q_UNUSED(CP);
    Q_UNUSED(TriggerHandle);
    m_exchange->Trigger(Msg, Data);
}

QByteArray TForm_Com::RecvBuffer() const
{
    return m_exchange->receiveBuffer();
}

QDateTime TForm_Com::SendTime() const
{
    return m_exchange->sendTime();
}

QDateTime TForm_Com::LastRecvTime() const
{
    return m_exchange->lastReceiveTime();
}

void TForm_Com::SendAndWait(const QByteArray& bytes)
{
    m_exchange->SendAndWait(bytes);
}

void TForm_Com::WriteLogLine(const QString& data, const QString& direction, const QString& timeText)
{
    m_log->WriteLogLine(data, direction, timeText);
}

bool TForm_Com::TryOpenPort(quint16 n)
{
    return tryOpenPort(*ApdComPort1, n);
}

void TForm_Com::portConnected(int n)
{
    PortReady = true;
    Button_genMcard->setEnabled(true);
    setStatusPanel(PortPanel, [n] { return tr("打开串口COM%1").arg(n); });
    StatusBar1->setPanelToolTip(PortPanel, QString());
}

void TForm_Com::portOpenFailed(const QString& reason)
{
    setStatusPanel(PortPanel, [] { return tr("串口打开失败"); });
    showOpenFailureReason(*StatusBar1, PortPanel, reason);
    showInformation(tr("错误提示"), tr("串口通信错误 "));
}

void TForm_Com::Action_OpenComExecute()
{
    const PortMap map = m_environment.portMap();
    ApdComPort1->setPortMap(map);
    const int choice = ComboBox_ComNum->currentIndex();
    // A port the window shows closed is not held: its descriptor and lock would keep every other
    // program out. So whatever ends the command as a failure closes it.
    ConnectResult result;
    try {
        result = connectWriter(*ApdComPort1, *m_exchange, choice, [this] { return m_closing; });
    } catch (...) {
        ApdComPort1->setOpen(false);
        throw;
    }
    if (result.connected()) {
        portConnected(result.port);
        return;
    }
    if (result.closing || m_closing) {
        ApdComPort1->setOpen(false);
        return;
    }
    // The reason is read while the port is as the attempt left it.
    const QString reason = openFailureText(openFailureReason(choice, m_environment.programDir, result));
    ApdComPort1->setOpen(false);
    portOpenFailed(reason);
}

void TForm_Com::Action_CloseComExecute()
{
    ApdComPort1->setOpen(false);
    PortReady = false;
    setStatusPanel(PortPanel);
    setStatusPanel(ResultPanel);
    Button_genMcard->setEnabled(false);
}

void TForm_Com::onPortLost(const QString& reason)
{
    // Standard error has it too; the panel keeps it for the operator who wonders why it is empty.
    StatusBar1->setPanelToolTip(PortPanel, reason);
    PortReady = false;
    setStatusPanel(PortPanel);
    setStatusPanel(ResultPanel);
    Button_genMcard->setEnabled(false);
    m_exchange->abortWait(WaitEnd::PortLost);
}

} // namespace Vorquell
