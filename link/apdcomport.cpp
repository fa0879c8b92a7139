#include "apdcomport.h"

#include "linkerror.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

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
    if (!(BufferResume <= BufferFull && BufferFull <= InSize))
        throw LinkError(QStringLiteral("Invalid buffer settings: BufferResume %1, BufferFull %2, InSize %3")
                            .arg(BufferResume)
                            .arg(BufferFull)
                            .arg(InSize));
    const QString path = m_portMap.pathFor(m_comNumber);
    if (path.isEmpty())
        throw LinkError(QStringLiteral("COM%1: no such port").arg(m_comNumber));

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
        const QString text =
            QStringLiteral("COM%1 (%2): %3").arg(m_comNumber).arg(path, m_port.errorString());
        m_port.clearError();
#ifdef Q_OS_UNIX
        if (error == QSerialPort::PermissionError &&
            ::access(path.toLocal8Bit().constData(), R_OK | W_OK) != 0 && errno == EACCES) {
            qCWarning(lcPort).noquote()
                << "no access to" << path
                << "- the user needs read and write access to it (on Debian: group dialout)";
        }
#else
        Q_UNUSED(error);
#endif
        throw LinkError(text);
    }
    applyLineSettings();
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
        throw LinkError(QStringLiteral("Port not open"));
    if (bytes.size() > OutSize - m_port.bytesToWrite())
        throw LinkError(QStringLiteral("Output buffer full"));
    if (m_port.write(bytes) != bytes.size())
        throw LinkError(QStringLiteral("COM%1: %2").arg(m_comNumber).arg(m_port.errorString()));
}

char TApdComPort::GetChar()
{
    char c = 0;
    if (!m_port.isOpen() || !m_port.getChar(&c))
        throw LinkError(QStringLiteral("No received byte waiting"));
    return c;
}

void TApdComPort::onReadyRead()
{
    const qint64 waiting = std::min<qint64>(m_port.bytesAvailable(), 0xFFFF);
    emit OnTrigger(this, DataAvailableTrigger, 0, static_cast<quint16>(waiting));
}

void TApdComPort::onError(QSerialPort::SerialPortError error)
{
    if (m_opening || !m_port.isOpen())
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError)
        return;
    // Left open, a vanished device raises this error without end and pins a core.
    const QString reason =
        QStringLiteral("COM%1 (%2): %3").arg(m_comNumber).arg(m_path, m_port.errorString());
    m_port.close();
    m_port.clearError();
    qCWarning(lcPort).noquote() << "port closed after a device error:" << reason;
    emit PortLost(reason);
}
