#include "SerialCommunication.h"

#include "SerialHangUp.h"

#include <QDebug>
#include <QMetaEnum>

#include <sys/file.h>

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

} // namespace

SerialCommunication::SerialCommunication(QObject *parent) : ICommunication(parent)
{
    createPort();
}

SerialCommunication::~SerialCommunication()
{
    if (m_serialPort) {
        // Nothing of the teardown may reach the owner.
        m_serialPort->disconnect(this);
        if (m_serialPort->isOpen())
            m_serialPort->close();
        delete m_serialPort;
        m_serialPort = nullptr;
    }
}

void SerialCommunication::createPort()
{
    m_serialPort = new QSerialPort(this);
    connect(m_serialPort, &QSerialPort::readyRead, this, &SerialCommunication::handleReadyRead);
    connect(m_serialPort, &QSerialPort::errorOccurred, this, &SerialCommunication::handleError);
}

bool SerialCommunication::connectDevice(const QString &address, int setting)
{
    if (m_serialPort && m_serialPort->isOpen()) {
        qDebug().noquote() << "串口还在打开状态，强制关闭";
        m_serialPort->close();
    }
    if (!m_serialPort)
        createPort();

    m_serialPort->setPortName(address);
    m_serialPort->setBaudRate(setting, QSerialPort::AllDirections);
    m_serialPort->setDataBits(QSerialPort::Data8);
    m_serialPort->setParity(QSerialPort::NoParity);
    m_serialPort->setStopBits(QSerialPort::OneStop);
    m_serialPort->setFlowControl(QSerialPort::NoFlowControl);

    // Errors the port reports while opening are classified by handleError().
    m_opening = true;
    const bool opened = m_serialPort->open(QIODevice::ReadWrite);
    m_opening = false;

    QString text;
    if (opened) {
        // Qt's lock file is named after the path, and TIOCEXCL does not stop
        // root: a second link could open the same device under another name
        // (a symlink, /dev/serial/by-id/...) and steal half of the replies.
        if (::flock(int(m_serialPort->handle()), LOCK_EX | LOCK_NB) == 0) {
            m_connected = true;
            emit connectionChanged(true);
            qDebug().noquote() << "串口连接成功:" << address;
            return true;
        }
        m_serialPort->close();
        text = QStringLiteral("串口已被占用");
    } else {
        text = m_serialPort->errorString();
    }
    qDebug().noquote() << "串口连接失败:" << text;
    m_connected = false;
    emit connectionChanged(false);
    emit errorOccurred(text);
    return false;
}

void SerialCommunication::disconnectDevice()
{
    if (m_serialPort && m_serialPort->isOpen())
        m_serialPort->close();
    m_connected = false;
    emit connectionChanged(false);
    qDebug().noquote() << "串口已断开";
}

bool SerialCommunication::isConnected() const
{
    return m_connected && m_serialPort && m_serialPort->isOpen();
}

void SerialCommunication::sendData(const QByteArray &data)
{
    if (!isConnected()) {
        emit errorOccurred(QStringLiteral("串口未连接，无法发送数据"));
        return;
    }
    qDebug().noquote() << "Serial write:" << data.toHex();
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
    qDebug().noquote() << "串口收到数据:" << chunk.size() << "字节";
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

    const QString text = m_serialPort ? m_serialPort->errorString() : QStringLiteral("未知错误");
    qDebug().noquote() << "串口错误:" << text << "错误码:" << errorName(error);

    const bool hungUp = error == QSerialPort::ReadError && isHangUp();
    const bool lost = isLostConnectionError(error) || hungUp;
    if (!lost) {
        qDebug().noquote() << "串口其他错误，连接可能仍在";
        emit errorOccurred(text);
        return;
    }

    // Once the port is closed a late notification of the same loss is not
    // news; only an open attempt can fail anew.
    const bool portOpen = m_serialPort && m_serialPort->isOpen();
    if (!portOpen && !m_connected && !m_opening) {
        qDebug().noquote() << "串口已关闭，忽略";
        return;
    }

    if (portOpen) {
        m_serialPort->close();
        qDebug().noquote() << "串口已强制关闭";
    }
    if (m_connected) {
        m_connected = false;
        emit connectionChanged(false);
    }
    // A hang-up leaves errno untouched, so the port's text is a stale one
    // from an earlier call; say what happened instead.
    emit errorOccurred(QStringLiteral("串口连接丢失: ")
                       + (hungUp ? QStringLiteral("设备已断开") : text));
}
