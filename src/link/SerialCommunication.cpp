#include "SerialCommunication.h"

#include "LinkLog.h"
#include "SerialHangUp.h"

#include <QFile>
#include <QMetaEnum>

#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Errors after which the port cannot be used any more.
bool isLostConnectionError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
    case QSerialPort::ResourceError:
        return true;
    default:
        return false;
    }
}

const char *errorName(QSerialPort::SerialPortError error)
{
    const char *key = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error);
    return key ? key : "?";
}

// The device path behind a port name, as QSerialPort resolves it.
QString systemLocation(const QString &portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

} // namespace

// One open of a device on the probe thread. Guarded by mutex: whether its
// owner gave it up, and the descriptor it got, until someone takes it (the
// owner's probeDone(), or whichever of cancel and answer comes second
// closes it).
struct SerialCommunication::Probe
{
    std::mutex mutex;
    bool cancelled = false;
    bool done = false;
    int fd = -1;
    int error = 0;
};

SerialCommunication::SerialCommunication(QObject *parent) : ICommunication(parent)
{
    createPort();
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, [this]() {
        if (!m_probe)
            return;
        cancelProbe();
        refuseOpen(tr("串口打开超时"));
    });
}

SerialCommunication::~SerialCommunication()
{
    cancelProbe();
    if (m_serialPort) {
        // Nothing of the teardown may reach the owner.
        m_serialPort->disconnect(this);
        closePort();
        delete m_serialPort;
        m_serialPort = nullptr;
    }
    releaseLock();
}

// Qt's lock file is named after the path, and TIOCEXCL does not stop root:
// a second link could open the same device under another name (a symlink,
// /dev/serial/by-id/...) and steal half of the replies. So the device itself
// is locked, before QSerialPort touches it: a refused opener must not open
// the line, since its close would reset the line's settings and exclusive
// flag under the link that owns it. The open that takes the lock runs on
// the probe thread; an answer nobody wants any more is closed there.
void SerialCommunication::cancelProbe()
{
    m_openTimer.stop();
    if (!m_probe)
        return;
    std::lock_guard<std::mutex> lock(m_probe->mutex);
    m_probe->cancelled = true;
    if (m_probe->fd >= 0)
        ::close(m_probe->fd);
    m_probe->fd = -1;
    m_probe.reset();
}

void SerialCommunication::releaseLock()
{
    if (m_lockFd < 0)
        return;
    ::close(m_lockFd);
    m_lockFd = -1;
}

void SerialCommunication::closePort()
{
    if (m_serialPort && m_serialPort->isOpen())
        m_serialPort->close();
    releaseLock();
}

void SerialCommunication::createPort()
{
    m_serialPort = new QSerialPort(this);
    connect(m_serialPort, &QSerialPort::readyRead, this, &SerialCommunication::handleReadyRead);
    connect(m_serialPort, &QSerialPort::errorOccurred, this, &SerialCommunication::handleError);
}

bool SerialCommunication::connectDevice(const QString &address, int setting)
{
    cancelProbe();
    if (m_serialPort && m_serialPort->isOpen()) {
        qCDebug(lcLink).noquote() << "串口还在打开状态，强制关闭";
        closePort();
    }
    if (!m_serialPort)
        createPort();
    m_portName = address;
    m_baudRate = setting;
    m_probe = std::make_shared<Probe>();
    m_openTimer.start(OpenTimeoutMs);
    const QByteArray path = QFile::encodeName(systemLocation(address));
    std::thread([probe = m_probe, path, self = this]() {
        int fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            fd = -1;
        }
        std::lock_guard<std::mutex> lock(probe->mutex);
        if (probe->cancelled) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        probe->done = true;
        probe->fd = fd;
        probe->error = error;
        QMetaObject::invokeMethod(self, [self, probe]() { self->probeDone(probe); }, Qt::QueuedConnection);
    }).detach();
    return true;
}

void SerialCommunication::probeDone(const std::shared_ptr<Probe> &probe)
{
    if (probe != m_probe) // given up; cancelProbe() closed what it got
        return;
    int fd = -1;
    int error = 0;
    {
        std::lock_guard<std::mutex> lock(probe->mutex);
        fd = probe->fd;
        error = probe->error;
        probe->fd = -1;
    }
    m_probe.reset();
    m_openTimer.stop();
    releaseLock();
    if (fd < 0 && error == EBUSY) {
        refuseOpen(tr("串口已被占用"));
        return;
    }
    // A device that could not be opened is QSerialPort's to report.
    m_lockFd = fd;
    openPort();
}

void SerialCommunication::openPort()
{
    m_serialPort->setPortName(m_portName);
    m_serialPort->setBaudRate(m_baudRate, QSerialPort::AllDirections);
    m_serialPort->setDataBits(QSerialPort::Data8);
    m_serialPort->setParity(QSerialPort::NoParity);
    m_serialPort->setStopBits(QSerialPort::OneStop);
    m_serialPort->setFlowControl(QSerialPort::NoFlowControl);

    // The open's own error notifications are not news: its result is.
    m_opening = true;
    const bool opened = m_serialPort->open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        releaseLock();
        refuseOpen(m_serialPort->errorString());
        return;
    }
    m_connected = true;
    emit connectionChanged(true);
    qCDebug(lcLink).noquote() << "串口连接成功:" << m_portName;
}

bool SerialCommunication::refuseOpen(const QString &text)
{
    qCDebug(lcLink).noquote() << "串口连接失败:" << text;
    m_connected = false;
    emit connectFailed(text);
    return false;
}

void SerialCommunication::disconnectDevice()
{
    cancelProbe();
    closePort();
    m_connected = false;
    emit connectionChanged(false);
    qCDebug(lcLink).noquote() << "串口已断开";
}

bool SerialCommunication::isConnected() const
{
    return m_connected && m_serialPort && m_serialPort->isOpen();
}

void SerialCommunication::sendData(const QByteArray &data)
{
    if (!isConnected()) {
        emit errorOccurred(tr("串口未连接，无法发送数据"));
        return;
    }
    qCDebug(lcLinkFrames).noquote() << "Serial write:" << data.toHex();
    m_serialPort->write(data);
}

QString SerialCommunication::communicationType() const
{
    return QStringLiteral("Serial");
}

void SerialCommunication::handleReadyRead()
{
    if (!m_serialPort || !m_serialPort->isOpen())
        return;
    // The bytes go on exactly as read; the owner reassembles its frames.
    const QByteArray chunk = m_serialPort->readAll();
    if (chunk.isEmpty())
        return;
    qCDebug(lcLinkFrames).noquote() << "串口收到数据:" << chunk.size() << "字节";
    emit dataReceived(chunk);
}

bool SerialCommunication::isHangUp() const
{
    return m_serialPort && SerialHangUp::isHungUp(*m_serialPort);
}

void SerialCommunication::handleError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;

    const QString text = m_serialPort ? m_serialPort->errorString() : tr("未知错误");
    qCDebug(lcLink).noquote() << "串口错误:" << text << "错误码:" << errorName(error);
    // A failing open is reported once, by openPort(), as a failed attempt.
    if (m_opening)
        return;
    const bool hungUp = (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && isHangUp();
    const bool lost = isLostConnectionError(error) || hungUp;
    if (!lost) {
        qCDebug(lcLink).noquote() << "串口其他错误，连接可能仍在";
        emit errorOccurred(text);
        return;
    }

    // Once the port is closed a late notification of the same loss is not news.
    const bool portOpen = m_serialPort && m_serialPort->isOpen();
    if (!portOpen && !m_connected) {
        qCDebug(lcLink).noquote() << "串口已关闭，忽略";
        return;
    }

    // A hang-up leaves errno untouched, so the port's text is a stale one
    // from an earlier call: name the hang-up and ask the system instead.
    const QString hangUp = hungUp ? tr("串口已断开 / Serial port disconnected (%1)")
                                        .arg(SerialHangUp::systemText(*m_serialPort))
                                  : QString();
    if (portOpen) {
        closePort();
        qCDebug(lcLink).noquote() << "串口已强制关闭";
    }
    if (m_connected) {
        m_connected = false;
        emit connectionChanged(false);
    }
    emit errorOccurred(tr("串口连接丢失: ") + (hungUp ? hangUp : text));
}
