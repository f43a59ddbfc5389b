#pragma once

#include "ICommunication.h"

#include <QSerialPort>

// The pod link over a serial port, 8N1 without flow control. Bytes are
// handed on exactly as read; a hung-up line counts as a lost connection and
// is reported once. While open, the link holds an exclusive lock on the
// device itself, taken before the port is opened, so that no second link
// shares the line under another name.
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
    bool isHangUp() const;
    // Takes the exclusive lock on the device behind `portName`; false when
    // another link holds it.
    bool takeLock(const QString &portName);
    void releaseLock();
    // Closes the port, if open, and gives up its lock.
    void closePort();
    bool refuseOpen(const QString &text);

    QSerialPort *m_serialPort = nullptr;
    bool m_connected = false;
    bool m_opening = false; // inside connectDevice's open()
    int m_lockFd = -1;      // holds the device's lock while the port is open
};
