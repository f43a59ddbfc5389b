#pragma once

#include "FrameType.h"
#include "OnlineRelayMachine.h"
#include "ResponseFrameObject.h"
#include "SerialPortCommunicator.h"
#include "TcpClient.h"

#include <QElapsedTimer>
#include <QTimer>

// The online firmware update's relay between the pod's USB bootloader (a
// SerialPortCommunicator) and the upgrade server (a TcpClient): carries out
// what OnlineRelayMachine decides, with one timer for the machine's earliest
// deadline. Reports through its signals; relayAborted once when the update
// fails (the port is then closed, nothing more is written), relayCompleted
// when the bootloader has acknowledged the last chunk.
// Threading: GUI thread only: the object, its TcpClient, its timer and the
// communicator live and are used there. No locks.
class OnlineRelay : public QObject
{
    Q_OBJECT

public:
    using RelayState = OnlineRelayMachine::RelayState;

    explicit OnlineRelay(SerialPortCommunicator *serial, QObject *parent = nullptr);
    ~OnlineRelay() override;

    // The upgrade server; must be set before startRelay.
    void setServer(const QString &host, quint16 port);
    // The machine's deadlines; before startRelay.
    void setTimeouts(const OnlineRelayMachine::Timeouts &timeouts) { m_timeouts = timeouts; }
    // Opens the port and starts the relay; false (with serialError) when the
    // server address is missing or the port cannot be opened.
    bool startRelay();
    // Disconnects from the server and closes the port; nothing more is reported.
    void stopRelay();

    bool isRunning() const { return m_started && !m_stopped && !m_machine.isAborted(); }
    RelayState relayState() const { return m_machine.relayState(); }
    const OnlineRelayMachine &machine() const { return m_machine; }
    // The deadline the one timer is armed for, and its interval; for tests.
    bool isTimerActive() const { return m_timer.isActive(); }
    OnlineRelayMachine::Timer timerFor() const { return m_timerFor; }
    int timerInterval() const { return m_timer.interval(); }

signals:
    void frameReceived(FrameType type, QByteArray frameData);
    void commandFrameReceived(uchar func, ushort tot, ushort idx, QByteArray data);
    void responseFrameReceived(ushort idx, ResponseFrameObject::ResponseStatus status);
    // The operator's texts, kept so that they can be shown in another language.
    void serialError(UpdateText error);
    void serialStatus(UpdateText status);
    void dataSent(QByteArray data);
    void dataReceived(QByteArray data);
    void progressStatus(int pstatus);
    // The update has ended in failure; the port is closed, nothing more is written.
    void relayAborted(QString reason);
    // The bootloader has acknowledged the last chunk.
    void relayCompleted();

private:
    void connectPeers();
    bool openPort();
    void handleReadyRead(const QByteArray &data);
    void handleError(QSerialPort::SerialPortError error);
    void onServerError();
    void apply(const OnlineRelayMachine::Outputs &outputs);
    bool applyOne(const OnlineRelayMachine::Output &out);
    void arm(const OnlineRelayMachine::Output &out);
    void writeSerial(const QByteArray &wire);
    qint64 now() const { return m_clock.elapsed(); }

    SerialPortCommunicator *m_serial;
    TcpClient m_tcpClient;
    QTimer m_timer; // the machine's earliest deadline
    OnlineRelayMachine::Timer m_timerFor = OnlineRelayMachine::TimerCount;
    QElapsedTimer m_clock;
    OnlineRelayMachine::Timeouts m_timeouts;
    OnlineRelayMachine m_machine;
    QString m_host;
    quint16 m_port = 7003;
    bool m_started = false;
    bool m_stopped = false;
};
