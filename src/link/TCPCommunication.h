#pragma once

#include "HostLookup.h"
#include "ICommunication.h"

#include <QTcpSocket>
#include <QTimer>

// The pod link over TCP. connectDevice() starts an attempt and returns: a
// host name is first resolved off the GUI thread (HostLookup), then each
// address is tried in turn; the attempt gives up after LookupTimeoutMs for
// the name and ConnectTimeoutMs for the connection. Every frame is written
// with TCP no-delay and an immediate flush.
// Threading: GUI thread only, driven by the socket's notifications and the
// attempt timer; nothing here blocks.
class TCPCommunication : public ICommunication
{
    Q_OBJECT

public:
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int LookupTimeoutMs = 10000;

    explicit TCPCommunication(QObject *parent = nullptr);
    ~TCPCommunication() override;

    // address: host name or address; setting: port.
    bool connectDevice(const QString &address, int setting) override;
    void disconnectDevice() override;
    bool isConnected() const override;
    bool isConnecting() const override { return m_connecting; }
    void sendData(const QByteArray &data) override;
    QString communicationType() const override;

    // The interval the attempt timer was armed with, -1 while it is idle.
    int armedTimeoutMs() const { return m_attemptTimer.isActive() ? m_attemptTimer.interval() : -1; }

private slots:
    void handleReadyRead();
    void handleError(QAbstractSocket::SocketError error);
    void handleConnected();
    void handleDisconnected();

private:
    void createSocket();
    void setLowDelay();
    void handleLookup(const QList<QHostAddress> &addresses, const QString &error);
    void tryNextAddress();
    void handleAttemptTimeout();
    void failAttempt(const QString &reason);
    void stopAttempt();

    QTcpSocket *m_socket = nullptr;
    bool m_connected = false;
    bool m_connecting = false;
    HostLookup m_lookup;
    QTimer m_attemptTimer;
    QList<QHostAddress> m_addresses; // still to try in this attempt
    quint16 m_port = 0;
    quint64 m_attempt = 0; // counts connectDevice() calls; a queued step of an older one is void
    QString m_lastError;
};
