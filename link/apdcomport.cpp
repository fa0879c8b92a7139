#include "link/apdcomport.h"

#include "link/linkerror.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace Vorquell {

Q_LOGGING_CATEGORY(lcPort, "vorquell.port")

TApdComPort::TApdComPort(QObject* parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &TApdComPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &TApdComPort::onError);
}

TApdComPort::~TApdComPort()
{
    m_port.close();
}

void TApdComPort::setOpen(bool open)
{
    if (!open) {
        m_port.close();
        return;
    }
    m_port.close();
    openPort();
}

void TApdComPort::openPort()
{
    m_openFailure.reset();
    if (!(BufferResume <= BufferFull && BufferFull <= InSize)) {
        const QString text = tr("串口缓冲区设置无效：BufferResume %1，BufferFull %2，InSize %3")
                                 .arg(BufferResume)
                                 .arg(BufferFull)
                                 .arg(InSize);
        openFailed(QString(), QSerialPort::UnsupportedOperationError, text, text);
    }
    const QString path = m_portMap.pathFor(m_comNumber);
    if (path.isEmpty()) {
        const QString text = tr("串口COM%1不存在").arg(m_comNumber);
        openFailed(path, QSerialPort::DeviceNotFoundError, text, text);
    }

    m_path = path;
    m_port.setPortName(path);
    m_port.setBaudRate(Baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.setReadBufferSize(InSize);

    m_opening = true;
    const bool opened = m_port.open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        const QSerialPort::SerialPortError error = m_port.error();
        const QString errorString = m_port.errorString();
        m_port.clearError();
        openFailed(path, error, errorString,
                   tr("串口COM%1（%2）打开失败：%3").arg(m_comNumber).arg(path, errorString));
    }
    applyLineSettings();
}

void TApdComPort::openFailed(const QString& path, QSerialPort::SerialPortError error,
                             const QString& errorString, const QString& text)
{
    const QString folder = m_portMap.entryFolderFor(m_comNumber);
    const QString entry = folder.isEmpty() ? QString() : folder + QStringLiteral("COM%1").arg(m_comNumber);
    m_openFailure = PortOpenFailure{m_comNumber, path, error, errorString, entry};
    throw LinkError(text);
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
    // Bytes left over from before the opening belong to nobody.
    m_port.clear(QSerialPort::Input);
}

void TApdComPort::enableRs485()
{
#ifdef Q_OS_LINUX
    // Where the driver can, let the kernel raise RTS only while sending; otherwise the
    // adapter's own direction control does it.
    serial_rs485 rs485{};
    const int fd = static_cast<int>(m_port.handle());
    if (::ioctl(fd, TIOCGRS485, &rs485) != 0)
        return;
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs485.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND);
    if (::ioctl(fd, TIOCSRS485, &rs485) != 0)
        qCInfo(lcPort) << "RS-485 mode not accepted by the driver:" << strerror(errno);
#endif
}

void TApdComPort::PutString(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        throw LinkError(tr("串口未打开"));
    if (bytes.size() > OutSize - m_port.bytesToWrite())
        throw LinkError(tr("串口发送缓冲区已满"));
    if (m_port.write(bytes) != bytes.size())
        throw LinkError(tr("串口COM%1发送失败：%2").arg(m_comNumber).arg(m_port.errorString()));
}

QByteArray TApdComPort::GetBlock(quint16 count)
{
    if (!m_port.isOpen())
        throw LinkError(tr("串口未打开"));
    const QByteArray block = m_port.read(count);
    if (block.size() != count)
        throw LinkError(tr("串口待取的接收字节不足：需要%1，只有%2").arg(count).arg(block.size()));
    return block;
}

void TApdComPort::onReadyRead()
{
    const qint64 waiting = std::min<qint64>(m_port.bytesAvailable(), 0xFFFF);
    emit OnTrigger(this, DataAvailableTrigger, 0, static_cast<quint16>(waiting));
}

bool TApdComPort::lineHungUp() const
{
#ifdef Q_OS_LINUX
    pollfd line{static_cast<int>(m_port.handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR)) != 0;
#else
    return false;
#endif
}

QString TApdComPort::lossReason() const
{
    // A hung-up line reads as end of file, which sets no error number: the port's error text
    // then repeats whatever an earlier call (an ioctl the driver refused) left behind.
    if (lineHungUp())
        return tr("串口COM%1（%2）已断开：设备已挂断或拔出").arg(m_comNumber).arg(m_path);
    return tr("串口COM%1（%2）出错：%3").arg(m_comNumber).arg(m_path, m_port.errorString());
}

void TApdComPort::onError(QSerialPort::SerialPortError error)
{
    if (m_opening || !m_port.isOpen())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError)
        return;
    lose();
}

bool TApdComPort::dropIfHungUp()
{
    if (!m_port.isOpen() || !lineHungUp())
        return false;
    lose();
    return true;
}

void TApdComPort::lose()
{
    // Left open, a vanished device raises errors without end and pins a core.
    const QString reason = lossReason();
    m_port.close();
    m_port.clearError();
    qCWarning(lcPort).noquote() << "port closed after a device error:" << reason;
    emit PortLost(reason);
}

} // namespace Vorquell
