#include "apdcomport.h"
#include "exchangelog.h"
#include "form_com_Gencard.h"
#include "portmap.h"
#include "timedexchange.h"
#include "vclwidgets.h"

#include <QComboBox>
#include <QPushButton>

namespace {

constexpr int HighestPortNumber = 12;
constexpr int PortPanel = 1;
constexpr int ResultPanel = 3;

} // namespace

void TForm_Com::ApdComPort1Trigger(TApdComPort* CP, quint16 Msg, quint16 TriggerHandle, quint16 Data)
{
    Q_UNUSED(CP);
    Q_UNUSED(TriggerHandle);
    m_exchange->Trigger(Msg, Data);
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
    try {
        ApdComPort1->setOpen(false);
        ApdComPort1->setComNumber(n);
        ApdComPort1->setOpen(true);
        return true;
    } catch (...) {
        return false;
    }
}

bool TForm_Com::probeDevice()
{
    SendAndWait(HexToBytes(QStringLiteral("2")));
    return BytesToHex(RecvBuffer) == QLatin1String("06");
}

void TForm_Com::portConnected(int n)
{
    PortReady = true;
    Button_genMcard->setEnabled(true);
    setStatusPanel(PortPanel, QStringLiteral("打开串口COM%1").arg(n));
}

void TForm_Com::portOpenFailed()
{
    setStatusPanel(PortPanel, QStringLiteral("串口打开失败"));
    showInformation(QStringLiteral("错误提示"), QStringLiteral("串口通信错误 "));
}

void TForm_Com::Action_OpenComExecute()
{
    ApdComPort1->setPortMap(m_environment.portMap());
    const int chosen = ComboBox_ComNum->currentIndex();
    if (chosen >= 1) {
        bool connected = false;
        try {
            ApdComPort1->setOpen(false);
            ApdComPort1->setComNumber(static_cast<quint16>(chosen));
            ApdComPort1->setOpen(true);
            connected = probeDevice();
        } catch (...) {
            connected = false;
        }
        if (connected)
            portConnected(chosen);
        else if (!m_closing)
            portOpenFailed();
        return;
    }

    // Search: only the opening of each port is guarded; an error while probing ends the search.
    for (int n = 1; n <= HighestPortNumber && !m_closing; ++n) {
        if (!TryOpenPort(static_cast<quint16>(n)))
            continue;
        if (probeDevice()) {
            portConnected(n);
            return;
        }
        PortReady = false;
    }
    if (!m_closing)
        portOpenFailed();
}

void TForm_Com::Action_CloseComExecute()
{
    ApdComPort1->setOpen(false);
    PortReady = false;
    setStatusPanel(PortPanel, QString());
    setStatusPanel(ResultPanel, QString());
    Button_genMcard->setEnabled(false);
}

void TForm_Com::onPortLost(const QString& reason)
{
    Q_UNUSED(reason); // already on standard error
    PortReady = false;
    setStatusPanel(PortPanel, QString());
    setStatusPanel(ResultPanel, QString());
    Button_genMcard->setEnabled(false);
    m_exchange->abortWait(WaitEnd::PortLost);
}
