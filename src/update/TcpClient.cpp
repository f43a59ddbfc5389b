#include "TcpClient.h"

#include "UpdateLog.h"

#include <QTcpSocket>

using UpdateLog::stamp;

TcpClient::TcpClient(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    attachSocket();
    m_reconnectTimer.setInterval(5000);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &TcpClient::attemptReconnect);
}

TcpClient::~TcpClient()
{
    // The socket is a child and dies only in the QObject destructor, after the members here are
    // gone. Its signals are therefore cut before it is closed, so that no slot runs on a
    // half-destroyed client.
    m_manualDisconnect = true;
    m_reconnectTimer.stop();
    m_socket->disconnect(this);
    m_socket->disconnectFromHost();
}

void TcpClient::attachSocket()
{
    connect(m_socket, &QTcpSocket::connected, this, &TcpClient::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpClient::onDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpClient::onReadyRead);
    connect(m_socket, &QTcpSocket::stateChanged, this, &TcpClient::onStateChanged);
}

void TcpClient::connectToServer(const QString &host, quint16 port)
{
    // The flag stays set from disconnectFromServer() until onDisconnected() clears it; a connect
    // asked for in between is dropped, not queued.
    if (m_manualDisconnect) {
        qCDebug(lcUpdate).noquote() << stamp() << "手动断连，跳过自动重连";
        return;
    }
    // A connection asked for now supersedes a scheduled reconnect, which
    // would otherwise replace this connection when it fires.
    m_reconnectTimer.stop();
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        qCDebug(lcUpdate).noquote() << stamp() << "清理旧连接...";
        // The old socket is dropped at once; nothing of it may reach us any more.
        m_socket->disconnect(this);
        m_socket->abort();
        // Deleted later rather than here, because this call may come from a slot that the old
        // socket's own signal is still running.
        m_socket->deleteLater();
        m_socket = new QTcpSocket(this);
        attachSocket();
    }
    m_host = host;
    m_port = port;
    qCDebug(lcUpdate).noquote() << stamp() << "Connecting to server:" << host << ":" << port;
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void TcpClient::disconnectFromServer()
{
    // Set before the socket is closed: with nothing left to write, disconnected can be emitted
    // from inside disconnectFromHost(), and onDisconnected() must already see the flag.
    m_manualDisconnect = true;
    m_reconnectTimer.stop();
    m_socket->disconnectFromHost();
}

bool TcpClient::isDisconnected() const
{
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

bool TcpClient::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

// True means that Qt has accepted the whole frame for sending, not that the server has received
// it.
bool TcpClient::sendPacket(const QByteArray &payload)
{
    if (!isConnected())
        return false;
    const QByteArray bytes = NetPacket::wrap(payload).toByteArray();
    const qint64 written = m_socket->write(bytes);
    if (written < 0) {
        qCWarning(lcUpdate).noquote() << stamp() << "Failed to write data to socket";
        return false;
    }
    m_socket->flush();
    qCDebug(lcUpdateFrames).noquote() << stamp() << "Sent packet, payload size:" << payload.size()
                                            << ", total size:" << bytes.size();
    return written == bytes.size();
}

bool TcpClient::sendUid(const QByteArray &uid)
{
    qCDebug(lcUpdate).noquote() << stamp() << "2tcp send uid:" << uid.toHex(' ').toUpper();
    return sendPacket(NetPacket::message(NetPacket::UidCode, uid));
}

void TcpClient::onConnected()
{
    qCDebug(lcUpdate).noquote() << stamp() << "Connected to server";
    // A socket replaced in connectToServer() never reaches onDisconnected(), so a partial packet
    // it left in the cutter is discarded here.
    m_cutter.reset();
    emit connected();
}

void TcpClient::onDisconnected()
{
    qCDebug(lcUpdate).noquote() << stamp() << "Disconnected from server";
    m_cutter.reset();
    if (!m_manualDisconnect && !m_reconnectTimer.isActive()) {
        qCDebug(lcUpdate).noquote() << stamp() << "连接丢失，尝试重连...";
        m_reconnectTimer.start();
    }
    // Cleared only after the test above has used it, and before the signal, so that a receiver of
    // disconnected() can call connectToServer() at once.
    m_manualDisconnect = false;
    emit disconnected();
}

void TcpClient::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    emit bytesArrived(bytes.size());
    const NetPacketCutter::Result result = m_cutter.feed(bytes);
    for (const NetPacket &packet : result.packets) {
        qCDebug(lcUpdateFrames).noquote() << stamp() << "Expecting payload of length:" << packet.length;
        qCDebug(lcUpdateFrames).noquote() << stamp() << "Received packet, payload size:" << packet.payload.size();
        emit packetReceived(packet);
    }
    if (result.problem != NetPacketCutter::Problem::None) {
        const QString text = NetPacketCutter::describe(result.problem, result.value);
        qCWarning(lcUpdate).noquote() << stamp() << text;
        emit framingError(text, NetPacketCutter::operatorText(result.problem, result.value));
        emit errorOccurred(text);
    }
}

void TcpClient::onError(QAbstractSocket::SocketError error)
{
    qCWarning(lcUpdate).noquote() << stamp() << "Socket error:" << int(error) << "-" << m_socket->errorString();
    emit errorOccurred(m_socket->errorString());
}

void TcpClient::attemptReconnect()
{
    // There is no address to return to until connectToServer() has stored one.
    if (m_host.isEmpty() || m_port == 0)
        return;
    qCDebug(lcUpdate).noquote() << stamp() << "Attempting to reconnect...";
    connectToServer(m_host, m_port);
}

// Also covers a connection attempt that fails: it ends in UnconnectedState without a disconnected
// signal, so it is reported here but starts no new reconnect.
void TcpClient::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    const QString text = m_socket->errorString();
    // Qt's text for a device with no error set; an ordinary close is not reported.
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return;
    qCWarning(lcUpdate).noquote() << stamp() << "Socket error:" << text;
    emit errorOccurred(text);
}
