#include "OnlineRelay.h"

#include "UpdateLog.h"

using UpdateLog::stamp;
using Output = OnlineRelayMachine::Output;

namespace {

// A text of the relay's own, translated when it is shown.
UpdateText said(const char *source, const QStringList &values = {})
{
    return UpdateText::translated("OnlineRelay", source, values);
}

} // namespace

OnlineRelay::OnlineRelay(SerialPortCommunicator *serial, QObject *parent)
    : QObject(parent), m_serial(serial), m_tcpClient(this), m_machine(serial->portName())
{
    qRegisterMetaType<FrameType>();
    qRegisterMetaType<ResponseFrameObject::ResponseStatus>();
    qRegisterMetaType<NetPacket>();
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { apply(m_machine.timeout(now())); });
}

OnlineRelay::~OnlineRelay()
{
    stopRelay();
}

void OnlineRelay::setServer(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

bool OnlineRelay::startRelay()
{
    if (m_started)
        return false; // a relay serves one update
    if (m_host.isEmpty()) {
        emit serialError(
            said(QT_TRANSLATE_NOOP("OnlineRelay", "错误：未设置升级服务器地址 (device_config.ini [Update] serverAddress)")));
        return false;
    }
    if (!openPort())
        return false;
    m_started = true;
    m_machine = OnlineRelayMachine(m_serial->portName(), m_timeouts);
    connectPeers();
    apply(m_machine.start(now()));
    return true;
}

bool OnlineRelay::openPort()
{
    if (m_serial->isOpen())
        m_serial->close();
    SerialPortCommunicator::PortSettings settings = m_serial->settings();
    settings.baudRate = 115200;
    settings.dataBits = QSerialPort::Data8;
    settings.parity = QSerialPort::NoParity;
    settings.stopBits = QSerialPort::OneStop;
    settings.flowControl = QSerialPort::NoFlowControl;
    m_serial->applySettings(settings);
    if (m_serial->open())
        return true;
    emit serialError(
        said(QT_TRANSLATE_NOOP("OnlineRelay", "无法打开串口 %1: %2"), {m_serial->portName(), m_serial->errorString()}));
    return false;
}

void OnlineRelay::connectPeers()
{
    connect(m_serial, &SerialPortCommunicator::dataReceived, this, &OnlineRelay::handleReadyRead);
    connect(m_serial, &SerialPortCommunicator::errorOccurred, this, &OnlineRelay::handleError);
    connect(&m_tcpClient, &TcpClient::packetReceived, this,
            [this](const NetPacket &packet) { apply(m_machine.serverPacket(now(), packet)); });
    connect(&m_tcpClient, &TcpClient::connected, this, [this] { apply(m_machine.serverConnected(now())); });
    connect(&m_tcpClient, &TcpClient::disconnected, this,
            [this] { apply(m_machine.serverDisconnected(now())); });
    connect(&m_tcpClient, &TcpClient::errorOccurred, this, &OnlineRelay::onServerError);
    connect(&m_tcpClient, &TcpClient::framingError, this,
            [this](const QString &, const UpdateText &text) { apply(m_machine.serverFramingError(now(), text)); });
    connect(&m_tcpClient, &TcpClient::bytesArrived, this, [this] { apply(m_machine.serverBytesArrived(now())); });
}

void OnlineRelay::stopRelay()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_machine.stop();
    m_timer.stop();
    m_tcpClient.disconnect(this);
    m_tcpClient.disconnectFromServer();
    if (m_started) {
        m_serial->disconnect(this);
        if (m_serial->isOpen())
            m_serial->close();
    }
}

void OnlineRelay::handleReadyRead(const QByteArray &data)
{
    if (m_stopped || m_machine.isAborted())
        return;
    emit dataReceived(data);
    apply(m_machine.serialData(now(), data));
}

void OnlineRelay::handleError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    // A lost device has closed the port: the update cannot go on.
    const bool lost = m_serial->status() == SerialPortCommunicator::Error;
    const char *source = lost ? QT_TRANSLATE_NOOP("OnlineRelay", "串口已断开: %1")
                              : QT_TRANSLATE_NOOP("OnlineRelay", "串口错误: %1");
    apply(m_machine.portError(now(), said(source, {m_serial->errorString()}), lost));
}

void OnlineRelay::onServerError()
{
    // Only a connection attempt that ended unconnected concerns the machine;
    // framing errors come through framingError.
    if (m_tcpClient.isDisconnected())
        apply(m_machine.serverConnectFailed(now()));
}

void OnlineRelay::apply(const OnlineRelayMachine::Outputs &outputs)
{
    bool uidNotSent = false;
    for (const Output &out : outputs) {
        if (m_stopped)
            return;
        uidNotSent = !applyOne(out) || uidNotSent;
    }
    if (uidNotSent)
        apply(m_machine.uidNotSent(now()));
}

// Carries out one output; false only when the UID could not be sent.
bool OnlineRelay::applyOne(const Output &out)
{
    switch (out.kind) {
    case Output::WriteSerial: writeSerial(out.bytes); break;
    case Output::SendUid: return m_tcpClient.sendUid(out.bytes);
    case Output::ConnectServer: m_tcpClient.connectToServer(m_host, m_port); break;
    case Output::DisconnectServer: m_tcpClient.disconnectFromServer(); break;
    case Output::ClosePort:
        if (m_serial->isOpen())
            m_serial->close();
        break;
    case Output::Status: emit serialStatus(out.said); break;
    case Output::Error: emit serialError(out.said); break;
    case Output::Progress: emit progressStatus(out.value); break;
    case Output::Frame:
        qCDebug(lcUpdateFrames).noquote() << stamp() << "processCompleteFrame:" << out.bytes;
        emit frameReceived(FrameType(out.value), out.bytes);
        break;
    case Output::Command: emit commandFrameReceived(uchar(out.func), ushort(out.tot), ushort(out.idx), out.bytes); break;
    case Output::Response:
        emit responseFrameReceived(ushort(out.idx), ResponseFrameObject::ResponseStatus(out.value));
        break;
    case Output::Log: qCDebug(lcUpdate).noquote() << stamp() << out.text; break;
    case Output::Arm: arm(out); break;
    case Output::Completed: emit relayCompleted(); break;
    case Output::Aborted: emit relayAborted(out.text); break;
    }
    return true;
}

void OnlineRelay::arm(const Output &out)
{
    if (out.value < 0) {
        m_timer.stop();
        m_timerFor = OnlineRelayMachine::TimerCount;
        return;
    }
    m_timerFor = OnlineRelayMachine::Timer(out.func);
    m_timer.start(out.value);
}

void OnlineRelay::writeSerial(const QByteArray &wire)
{
    if (!m_serial->isOpen())
        return;
    qCDebug(lcUpdateFrames).noquote() << stamp() << "1串口发送数据" << wire;
    m_serial->write(wire);
    m_serial->flush();
    emit dataSent(wire);
}
