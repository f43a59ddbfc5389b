#pragma once

#include "NetPacket.h"
#include "NetPacketCutter.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// The upgrade server's client: one TCP connection, the received stream cut
// into NetPackets, payloads sent in the same framing, one reconnect 5 s
// after an established connection drops. A framing error (wrong header,
// negative or oversized length) drops what is buffered, is reported through
// framingError and errorOccurred, and the connection stays up.
// Threading: lives on the thread that created it (the GUI thread) and is
// used only there; no locks.
class TcpClient : public QObject
{
    Q_OBJECT

public:
    explicit TcpClient(QObject *parent = nullptr);
    ~TcpClient() override;

    void connectToServer(const QString &host, quint16 port);
    void disconnectFromServer();
    // The socket exists and is unconnected (not looking up, connecting or connected).
    bool isDisconnected() const;
    // The socket is connected: a packet can be sent now.
    bool isConnected() const;
    bool sendPacket(const QByteArray &payload);
    // Sends the device UID message: 01 00 00 00 and the UID.
    bool sendUid(const QByteArray &uid);

signals:
    void packetReceived(NetPacket packet);
    void connected();
    void disconnected();
    void errorOccurred(QString error);
    // `error` in English as logged, `text` the operator's.
    void framingError(QString error, UpdateText text);
    // Bytes have arrived (a packet may still be incomplete).
    void bytesArrived(qint64 count);

private slots:
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);

private:
    void attemptReconnect();
    void attachSocket();
    void onStateChanged(QAbstractSocket::SocketState state);

    QTcpSocket *m_socket = nullptr;
    NetPacketCutter m_cutter; // m_buffer, m_expectingHeader, m_expectedLength
    QTimer m_reconnectTimer;
    QString m_host;
    quint16 m_port = 0;
    bool m_manualDisconnect = false;
};
