#include "SerialCommunication.h"

// Placeholder until the link is written.
SerialCommunication::SerialCommunication(QObject *parent) : ICommunication(parent) {}
SerialCommunication::~SerialCommunication() = default;
bool SerialCommunication::connectDevice(const QString &, int) { return false; }
void SerialCommunication::disconnectDevice() {}
bool SerialCommunication::isConnected() const { return false; }
void SerialCommunication::sendData(const QByteArray &) {}
void SerialCommunication::handleReadyRead() {}
void SerialCommunication::handleError(QSerialPort::SerialPortError) {}
void SerialCommunication::createPort() {}
QString SerialCommunication::communicationType() const { return QStringLiteral("Serial"); }
