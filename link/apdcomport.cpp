// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/apdcomport.h"

#include "system/deviceholders.h"
#include "system/fileaccess.h"
#include "system/serialline.h"

#include <QLoggingCategory>
#include <algorithm>

namespace Vorquell {

Q_LOGGING_CATEGORY(lcPort, "vorquell.port")

TApdComPort::TApdComPort(QObject* parent) : QObject(parent)
{
    // onError also hears errors raised during an opening; m_opening makes it ignore those, and
    // openDevice reports the failure itself.
    connect(&m_port, &QSerialPort::readyRead, this, &TApdComPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &TApdComPort::onError);
}

TApdComPort::~TApdComPort()
{
    m_port.close();
}

Result<void, LinkProblem> TApdComPort::openPort()
{
    // Closing first releases the old line even when the new opening is refused, so the port never
    // stays on the former device.
    m_port.close();
    return openDevice();
}

void TApdComPort::closePort()
{
    m_port.close();
}

// m_path outlives a close and a failed opening, so a later problem can still name the device.
// Refusals made before a path is found clear it, since it would belong to an earlier opening.
LinkProblem TApdComPort::problem(LinkFault fault) const
{
    LinkProblem problem(fault);
    problem.port = m_comNumber;
    problem.path = m_path;
    return problem;
}

Result<void, LinkProblem> TApdComPort::openDevice()
{
    m_openFailure.reset();
    if (!(BufferResume <= BufferFull && BufferFull <= InSize)) {
        LinkProblem refusal = problem(LinkFault::BufferSettings);
        refusal.path.clear();
        refusal.buffers = {BufferResume, BufferFull, InSize};
        return refuse(refusal, QSerialPort::UnsupportedOperationError);
    }
    const QString path = m_portMap.pathFor(m_comNumber);
    if (path.isEmpty()) {
        LinkProblem refusal = problem(LinkFault::NoSuchPort);
        refusal.path.clear();
        return refuse(refusal, QSerialPort::DeviceNotFoundError);
    }

    m_path = path;
    m_port.setPortName(path);
    m_port.setBaudRate(Baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(InSize);

    // A killed program leaves its lock behind; one this user may not remove is told of by the
    // diagnosis of the refusal that follows.
    removeStalePortLocks(path);
    m_opening = true;
    const bool opened = m_port.open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        const QSerialPort::SerialPortError error = m_port.error();
        const QString errorString = m_port.errorString();
        m_port.clearError();
        return openFailed(path, error, errorString);
    }
    applyLineSettings();
    return {};
}

void TApdComPort::noteOpenFailure(PortOpenFailure failure)
{
    // An empty folder means no entry owns the number, so entry stays empty instead of becoming a
    // bare COMn name.
    const QString folder = m_portMap.entryFolderFor(m_comNumber);
    failure.port = m_comNumber;
    failure.entry = folder.isEmpty() ? QString() : folder + QStringLiteral("COM%1").arg(m_comNumber);
    m_openFailure = std::move(failure);
}

Failure<LinkProblem> TApdComPort::refuse(const LinkProblem& refusal, QSerialPort::SerialPortError error)
{
    PortOpenFailure failure;
    failure.error = error;
    failure.refusal = refusal;
    noteOpenFailure(std::move(failure));
    // The local variable named failure hides the function, hence the qualified name.
    return Vorquell::failure(refusal);
}

Failure<LinkProblem> TApdComPort::openFailed(const QString& path, QSerialPort::SerialPortError error,
                                             const QString& errorString)
{
    PortOpenFailure failure;
    failure.path = path;
    failure.error = error;
    failure.errorString = errorString;
    noteOpenFailure(std::move(failure));
    LinkProblem refused = problem(LinkFault::OpenRefused);
    refused.portError = errorString;
    return Vorquell::failure(refused);
}

void TApdComPort::applyLineSettings()
{
    // Pseudo-terminals and some adapters refuse control lines; the line still works.
    m_opening = true;
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(RTS);
    m_opening = false;
    m_port.clearError();
    if (RS485Mode)
        enableRs485();
    // Bytes left over from before the opening belong to nobody. Reading what is left asks for
    // the next bytes at once: Windows' serial port otherwise waits for its first line event to
    // read, and a line that reports none (Wine's on a pseudo-terminal) would never be read.
    m_port.clear(QSerialPort::Input);
    (void)m_port.readAll();
}

void TApdComPort::enableRs485()
{
    // Where the driver can, let the kernel raise RTS only while sending; otherwise the
    // adapter's own direction control does it.
    if (const Result<void, SystemError> rs485 = switchRtsWhileSending(LineHandle(m_port.handle()));
        !rs485.ok())
        qCInfo(lcPort).noquote() << "RS-485 mode not accepted by the driver:" << rs485.fault().text();
}

Result<void, LinkProblem> TApdComPort::PutString(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return failure(problem(LinkFault::NotOpen));
    if (bytes.size() > OutSize - m_port.bytesToWrite())
        return failure(problem(LinkFault::SendBufferFull));
    if (m_port.write(bytes) != bytes.size()) {
        LinkProblem failed = problem(LinkFault::SendFailed);
        failed.portError = m_port.errorString();
        return failure(failed);
    }
    // Left queued, the bytes would go out only when the event loop next runs, after whatever
    // the caller does first, which may block on a disk.
    m_port.flush();
    return {};
}

void TApdComPort::discardInput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Input);
}

Result<QByteArray, LinkProblem> TApdComPort::GetBlock(quint16 count)
{
    if (!m_port.isOpen())
        return failure(problem(LinkFault::NotOpen));
    // read removes what it returns. Asking for 8 with 5 waiting takes those 5, then fails with
    // wanted 8 and waiting 5.
    QByteArray block = m_port.read(count);
    if (block.size() != count) {
        LinkProblem shortOfBytes = problem(LinkFault::ReceiveShort);
        shortOfBytes.wanted = count;
        shortOfBytes.waiting = block.size();
        return failure(shortOfBytes);
    }
    return block;
}

void TApdComPort::onReadyRead()
{
    // The trigger carries 16 bits. Without the cap, 70000 waiting bytes would be announced as 4464
    // instead of 65535.
    const qint64 waiting = std::min<qint64>(m_port.bytesAvailable(), 0xFFFF);
    emit OnTrigger(this, DataAvailableTrigger, 0, static_cast<quint16>(waiting));
}

bool TApdComPort::lineHungUp() const
{
    // The qualified name reaches the free function; unqualified, the member would be found
    // instead.
    return Vorquell::lineHungUp(LineHandle(m_port.handle()));
}

LinkProblem TApdComPort::loss() const
{
    // A hung-up line reads as end of file, which sets no error number: the port's error text
    // then repeats whatever an earlier call (an ioctl the driver refused) left behind.
    if (lineHungUp())
        return problem(LinkFault::HungUp);
    LinkProblem failed = problem(LinkFault::DeviceError);
    failed.portError = m_port.errorString();
    return failed;
}

void TApdComPort::onError(QSerialPort::SerialPortError error)
{
    // Errors that arrive after lose has closed the port end here, so one loss is not announced
    // twice.
    if (m_opening || !m_port.isOpen())
        return;
    // Only these three are taken as the loss of the device; after other errors, such as an
    // unsupported operation, the port stays open.
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError)
        return;
    lose();
}

bool TApdComPort::dropIfHungUp()
{
    // The open check comes first because a closed port has no valid handle to ask.
    if (!m_port.isOpen() || !lineHungUp())
        return false;
    lose();
    return true;
}

void TApdComPort::lose()
{
    // Left open, a vanished device raises errors without end and pins a core.
    const LinkProblem lost = loss();
    // The loss is described before this close, because loss needs the open handle and the port's
    // error text.
    m_port.close();
    m_port.clearError();
    // Emitted last, so a receiver finds the port closed and its error cleared, and may open it
    // again.
    emit PortLost(lost);
}

} // namespace Vorquell
