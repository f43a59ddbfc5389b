#pragma once

#include "ICommunication.h"

#include <QSerialPort>
#include <QTimer>

#include <memory>

// The pod link over a serial port, 8N1 without flow control. Bytes are
// handed on exactly as read; a hung-up line counts as a lost connection and
// is reported once. While open, the link holds an exclusive lock on the
// device itself, taken before the port is opened, so that no second link
// shares the line under another name. connectDevice() returns at once: the
// device is first opened and locked (non-blocking) on a detached thread
// that nobody waits for; only when that open has come back does the port
// open on the GUI thread, so a device whose open hangs costs that thread
// alone, and the attempt gives up after OpenTimeoutMs.
// Threading: GUI thread, driven by the port's notifications; the probe
// thread shares only its record (Probe, guarded by its mutex) and hands
// its descriptor over through it; a descriptor nobody takes is closed.
class SerialCommunication : public ICommunication
{
    Q_OBJECT

public:
    explicit SerialCommunication(QObject *parent = nullptr);
    ~SerialCommunication() override;

    static constexpr int OpenTimeoutMs = 3000;

    // address: port name; setting: baud rate.
    bool connectDevice(const QString &address, int setting) override;
    void disconnectDevice() override;
    bool isConnected() const override;
    bool isConnecting() const override { return m_probe != nullptr; }
    // The interval of the open time-out while armed, -1 while idle.
    int armedTimeoutMs() const { return m_openTimer.isActive() ? m_openTimer.interval() : -1; }
    void sendData(const QByteArray &data) override;
    QString communicationType() const override;

private slots:
    void handleReadyRead();
    void handleError(QSerialPort::SerialPortError error);

private:
    struct Probe;
    void createPort();
    bool isHangUp() const;
    // The probe's answer: the device's descriptor holding its lock, or -1
    // with the open's or the lock's errno; an answer of a probe given up
    // is dropped.
    void probeDone(const std::shared_ptr<Probe> &probe);
    void openPort();
    void cancelProbe();
    void releaseLock();
    // Closes the port, if open, and gives up its lock.
    void closePort();
    bool refuseOpen(const QString &text);

    QSerialPort *m_serialPort = nullptr;
    bool m_connected = false;
    bool m_opening = false; // inside connectDevice's open()
    int m_lockFd = -1;      // holds the device's lock while the port is open
    std::shared_ptr<Probe> m_probe; // the open of the device under way
    QTimer m_openTimer;
    QString m_portName;
    int m_baudRate = 0;
};
