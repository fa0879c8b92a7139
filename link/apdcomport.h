// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/linkproblem.h"
#include "link/portmap.h"
#include "system/result.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <optional>

namespace Vorquell {

// Why an opening failed, for whoever explains it to the operator.
struct PortOpenFailure
{
    quint16 port = 0;
    QString path; // empty when nothing has that number
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    QString errorString; // the system's reason; empty when the component refused by itself
    QString entry;       // the COMn entry that owns the number, empty for a system port
    // The component's own refusal, before the system was asked: no number, bad buffer sizes.
    std::optional<LinkProblem> refusal = std::nullopt;
};

// "vorquell.port": the port's and its opening's warnings on standard error.
Q_DECLARE_LOGGING_CATEGORY(lcPort)

// The window's serial-port component: opens a port by number with fixed line settings,
// queues whole byte strings for sending, hands received bytes out one at a time and
// announces their arrival with a data-available trigger. What fails returns its LinkProblem.
class TApdComPort : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DataAvailableTrigger = 0x7E01;

    explicit TApdComPort(QObject* parent = nullptr);
    ~TApdComPort() override;

    // Stored settings; the line is always 8N1 without flow control, DTR on, opened exclusively.
    qint32 Baud = 9600;
    bool RTS = false;
    bool RS485Mode = true;
    int InSize = 40960;
    int OutSize = 40960;
    int BufferFull = 35748;
    int BufferResume = 10240;

    quint16 ComNumber() const { return m_comNumber; }
    void setComNumber(quint16 n) { m_comNumber = n; }

    bool Open() const { return m_port.isOpen(); }
    // Closes the port, then opens ComNumber; a failure leaves it closed.
    Result<void, LinkProblem> openPort();
    // Harmless when closed.
    void closePort();

    // Where numbers lead; set before each command that opens ports.
    void setPortMap(const PortMap& map) { m_portMap = map; }
    QString devicePath() const { return m_path; }
    // Why the last opening failed; empty after a successful one.
    std::optional<PortOpenFailure> lastOpenFailure() const { return m_openFailure; }

    // Hands the bytes to the line before it returns, as far as the driver takes them without
    // blocking: a wait that follows counts from bytes that are really out.
    Result<void, LinkProblem> PutString(const QByteArray& bytes);
    // Throws away what has arrived and not been taken.
    void discardInput();
    // The next `count` received bytes, taken in one read; fails when fewer are waiting, and
    // the bytes taken are gone.
    Result<QByteArray, LinkProblem> GetBlock(quint16 count);
    qint64 InBuffUsed() const { return m_port.bytesAvailable(); }

    // Asks the line itself whether the device hung up, whether or not that news has been
    // dispatched yet; a hung-up line is closed and lost as after a device error.
    bool dropIfHungUp();

signals:
    // Data available: msg is DataAvailableTrigger, data the number of bytes waiting.
    void OnTrigger(TApdComPort* cp, quint16 msg, quint16 triggerHandle, quint16 data);
    // The device went away and the port has been closed; raised once.
    void PortLost(const LinkProblem& loss);

private:
    Result<void, LinkProblem> openDevice();
    Failure<LinkProblem> refuse(const LinkProblem& refusal, QSerialPort::SerialPortError error);
    Failure<LinkProblem> openFailed(const QString& path, QSerialPort::SerialPortError error,
                                    const QString& errorString);
    void noteOpenFailure(PortOpenFailure failure);
    LinkProblem problem(LinkFault fault) const;
    void applyLineSettings();
    void enableRs485();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    bool lineHungUp() const;
    void lose();
    LinkProblem loss() const;

    QSerialPort m_port;
    PortMap m_portMap;
    QString m_path;
    quint16 m_comNumber = 0;
    std::optional<PortOpenFailure> m_openFailure;
    bool m_opening = false;
};

} // namespace Vorquell
