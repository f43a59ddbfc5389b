#include "TCPCommunication.h"

// Placeholder until the link is written.
TCPCommunication::TCPCommunication(QObject *parent) : ICommunication(parent) {}
TCPCommunication::~TCPCommunication() = default;
bool TCPCommunication::connectDevice(const QString &, int) { return false; }
void TCPCommunication::disconnectDevice() {}
bool TCPCommunication::isConnected() const { return false; }
void TCPCommunication::sendData(const QByteArray &) {}
void TCPCommunication::handleReadyRead() {}
void TCPCommunication::handleError(QAbstractSocket::SocketError) {}
void TCPCommunication::handleConnected() {}
void TCPCommunication::handleDisconnected() {}
void TCPCommunication::createSocket() {}
QString TCPCommunication::communicationType() const { return QStringLiteral("TCP"); }
