/*
 * Runs one connection attempt at a time and carries raw bytes both ways. connectDevice() gets a
 * list of addresses, at once from a numeric address or later through the lookup, and
 * tryNextAddress() takes them from the front until handleConnected() or failAttempt() ends the
 * attempt. Two flags tell the slots which phase they are in: m_connecting while addresses are
 * tried, m_connected while a loss still has to be announced. Each flag is changed before the
 * signal that tells of it, so a listener that calls back finds the new state.
 */
#include "TCPCommunication.h"

#include "LinkLog.h"

#include <sys/socket.h>

TCPCommunication::TCPCommunication(QObject *parent) : ICommunication(parent)
{
    createSocket();
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this, &TCPCommunication::handleAttemptTimeout);
    connect(&m_lookup, &HostLookup::finished, this, &TCPCommunication::handleLookup);
}

TCPCommunication::~TCPCommunication()
{
    if (m_socket) {
        // A dying link tells nobody: no signals, and no orderly close either.
        // QTcpSocket::abort() alone ends with a plain close(), which the pod
        // reads as an orderly end; a zero linger makes it a reset.
        m_socket->blockSignals(true);
        const qintptr fd = m_socket->socketDescriptor();
        if (fd >= 0) {
            const linger reset{1, 0};
            ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
}

void TCPCommunication::createSocket()
{
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &TCPCommunication::handleReadyRead);
    connect(m_socket, &QTcpSocket::connected, this, &TCPCommunication::handleConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TCPCommunication::handleDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TCPCommunication::handleError);
}

bool TCPCommunication::connectDevice(const QString &address, int setting)
{
    disconnectDevice();
    if (!m_socket)
        createSocket();

    setLowDelay();
    qCDebug(lcLink).noquote() << "正在连接TCP服务器:" << address + QLatin1Char(':') + QString::number(setting);
    m_connecting = true;
    ++m_attempt;
    m_port = quint16(setting);
    m_lastError.clear();
    QHostAddress numeric;
    if (numeric.setAddress(address.trimmed())) {
        m_addresses = {numeric};
        tryNextAddress();
    } else {
        m_addresses.clear();
        m_attemptTimer.start(LookupTimeoutMs);
        m_lookup.start(address.trimmed());
    }
    return true;
}

void TCPCommunication::handleLookup(const QList<QHostAddress> &addresses, const QString &error)
{
    // A result that comes in after the attempt has ended is dropped, or it would open a connection
    // nobody waits for.
    if (!m_connecting)
        return;
    m_addresses = addresses;
    m_lastError = error;
    tryNextAddress();
}

void TCPCommunication::tryNextAddress()
{
    if (m_addresses.isEmpty()) {
        failAttempt(m_lastError.isEmpty() ? QStringLiteral("Host not found") : m_lastError);
        return;
    }
    // Restarted for each address: if two are refused after 1 s each, the third still gets its full
    // 3 s. An address that runs out of time ends the whole attempt; only an error moves on to the
    // next.
    m_attemptTimer.start(ConnectTimeoutMs);
    m_socket->connectToHost(m_addresses.takeFirst(), m_port);
}

void TCPCommunication::handleAttemptTimeout()
{
    if (!m_connecting)
        return;
    // The reason is picked before failAttempt() runs, because that cancels the lookup whose state
    // tells the two cases apart.
    failAttempt(m_lookup.isRunning() ? QStringLiteral("Host lookup timed out")
                                     : QStringLiteral("Socket operation timed out"));
}

// Ends the attempt in progress, if any, without a word.
void TCPCommunication::stopAttempt()
{
    m_connecting = false;
    m_attemptTimer.stop();
    m_lookup.cancel();
    m_addresses.clear();
}

void TCPCommunication::failAttempt(const QString &reason)
{
    // Comes before abort(), so that a socket signal raised by it is not taken for one more failed
    // address.
    stopAttempt();
    // An attempt left running could announce a connection after the caller
    // was told it failed.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_connected = false;
    qCDebug(lcLink).noquote() << "TCP连接失败:" << reason;
    emit connectFailed(reason);
}

void TCPCommunication::disconnectDevice()
{
    if (!m_socket)
        return;
    stopAttempt();
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    else if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // Drops what the old link left unread, so that it is not handed on later as fresh data.
    if (m_socket->bytesAvailable() > 0)
        m_socket->readAll();
    m_connected = false;
    // Sent even when no connection was up, so a listener must accept a repeated false.
    emit connectionChanged(false);
}

bool TCPCommunication::isConnected() const
{
    return m_connected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TCPCommunication::sendData(const QByteArray &data)
{
    if (!isConnected()) {
        emit errorOccurred(tr("TCP未连接"));
        return;
    }
    qCDebug(lcLinkFrames).noquote() << "TCP发送:" << QString::fromLatin1(data.toHex(' ').toUpper());
    m_socket->write(data);
    m_socket->flush();
}

QString TCPCommunication::communicationType() const
{
    return QStringLiteral("TCP");
}

void TCPCommunication::handleReadyRead()
{
    // TCP keeps no message boundaries: a chunk may hold part of a reply or several, and the
    // receiver has to cut them.
    const QByteArray chunk = m_socket->readAll();
    if (!chunk.isEmpty())
        emit dataReceived(chunk);
}

void TCPCommunication::handleError(QAbstractSocket::SocketError error)
{
    const QString text = m_socket->errorString();
    qCDebug(lcLink).noquote() << "TCP错误:" << text;
    if (m_connecting) {
        // This address failed; the next one may serve.
        m_lastError = text;
        m_socket->abort();
        const quint64 attempt = m_attempt;
        // Queued so that the next try starts after the socket has finished reporting this error.
        // connectDevice() may have run again by then: a step queued by attempt 4 finds m_attempt
        // at 5 and leaves the newer address list alone.
        QMetaObject::invokeMethod(this, [this, attempt]() {
            if (m_connecting && attempt == m_attempt && m_socket->state() == QAbstractSocket::UnconnectedState)
                tryNextAddress();
        }, Qt::QueuedConnection);
        return;
    }
    // A closing peer is reported by handleDisconnected().
    if (error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::SocketTimeoutError)
        return;
    if (!m_connected)
        return;
    // Cleared first, so that a disconnected signal following this error does not make
    // handleDisconnected() announce the loss again.
    m_connected = false;
    emit connectionChanged(false);
    emit errorOccurred(text);
}

// Qt drops socket options set before the socket has its descriptor, which a
// fresh socket gets only while connecting; so handleConnected() sets it again.
void TCPCommunication::setLowDelay()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void TCPCommunication::handleConnected()
{
    setLowDelay();
    // With m_connecting cleared, a later socket error counts as a lost connection, not as a failed
    // address.
    stopAttempt();
    if (m_connected)
        return;
    m_connected = true;
    emit connectionChanged(true);
    qCDebug(lcLink).noquote() << "TCP连接成功";
}

void TCPCommunication::handleDisconnected()
{
    qCDebug(lcLink).noquote() << "handleDisconnected called";
    if (!m_connected)
        return;
    m_connected = false;
    emit connectionChanged(false);
    qCDebug(lcLink).noquote() << "TCP连接断开";
}
