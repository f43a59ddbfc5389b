#pragma once

#include "ICommunication.h"

#include <QSerialPort>

// The pod link over a serial port, 8N1 without flow control.
// Threading: GUI thread only, driven by the port's notifications; no locks.
class SerialCommunication : public ICommunication
{
    Q_OBJECT

public:
    explicit SerialCommunication(QObject *parent = nullptr);
    ~SerialCommunication() override;

    // address: port name; setting: baud rate.
    bool connectDevice(const QString &address, int setting) override;
    void disconnectDevice() override;
    bool isConnected() const override;
    void sendData(const QByteArray &data) override;
    QString communicationType() const override;

private slots:
    void handleReadyRead();
    void handleError(QSerialPort::SerialPortError error);

private:
    void createPort();

    QSerialPort *m_serialPort = nullptr;
    bool m_connected = false;
};
