#pragma once

#include "ICommunication.h"

#include <QTcpSocket>

// The pod link over TCP: connects synchronously with a 3000 ms time-out and
// writes every frame with TCP no-delay and an immediate flush.
// Threading: GUI thread only; connectDevice blocks it while connecting.
class TCPCommunication : public ICommunication
{
    Q_OBJECT

public:
    explicit TCPCommunication(QObject *parent = nullptr);
    ~TCPCommunication() override;

    // address: host; setting: port.
    bool connectDevice(const QString &address, int setting) override;
    void disconnectDevice() override;
    bool isConnected() const override;
    void sendData(const QByteArray &data) override;
    QString communicationType() const override;

private slots:
    void handleReadyRead();
    void handleError(QAbstractSocket::SocketError error);
    void handleConnected();
    void handleDisconnected();

private:
    void createSocket();
    void setLowDelay();

    QTcpSocket *m_socket = nullptr;
    bool m_connected = false;
};
