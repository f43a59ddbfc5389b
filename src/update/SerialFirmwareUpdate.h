#pragma once

#include "SerialUpdateMachine.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

// The serial firmware update: opens its own serial port, restarts the pod
// into its bootloader, answers the handshake and sends one file by YMODEM,
// carrying out what SerialUpdateMachine decides. Writes never wait: the
// bytes go out from the event loop, and the time-out of a wait starts once
// they are written (at the latest 1000 ms after the write). Every step is
// logged with the time in brackets (category podscope.update); the read
// buffer is traced under podscope.update.frames. Refusals, aborts and the
// success reach the operator through message().
// Threading: lives on the thread that created it (the GUI thread in the
// program); port, timers and machine are used only there. No locks.
class SerialFirmwareUpdate : public QObject
{
    Q_OBJECT

signals:
    void progressChanged(int percent);
    // A text for the operator: a refusal, the reason of an abort, the success.
    void message(const QString &text);
    // The end of a started update (not emitted for a refusal before start).
    void finished(bool success);

public:
    explicit SerialFirmwareUpdate(QObject *parent = nullptr);
    ~SerialFirmwareUpdate() override;

    bool isRunning() const { return m_machine.state() != SerialUpdateMachine::State::Idle; }
    SerialUpdateMachine::State state() const { return m_machine.state(); }
    void setTimeouts(const SerialUpdateMachine::Timeouts &timeouts) { m_machine.setTimeouts(timeouts); }

    // Starts an update of the file at `filePath` over `portName` at `baud`.
    // Refuses (message, nothing opened or sent) when an update runs, the
    // path is empty, no handshake answer is configured, the file cannot be
    // read or does not fit, or the port does not open.
    void start(const QString &portName, int baud, const QString &filePath, const QString &handshakeAnswer);

    // Ends a running update as an abort ("Transfer Abort: Cancelled");
    // a receiver mid-batch is sent CAN CAN. Nothing when idle.
    void cancel();

    // Nanoseconds from each read that made the update write, to that write
    // having left for the port, for the current or last update.
    const QList<qint64> &answerToWriteNs() const { return m_answerToWriteNs; }

private:
    void onReadyRead();
    void onTimeout();
    void onBytesWritten();
    void onPortError(QSerialPort::SerialPortError error);

    bool loadFirmware(const QString &filePath, QByteArray &data);
    bool openPort(const QString &portName, int baud);
    void apply(const SerialUpdateMachine::Outputs &outputs);
    void startWait(int ms);
    void closePort();
    void refuse(const QString &logText, const QString &messageText = QString());
    static void logUpdate(const QString &text);

    QSerialPort m_port;
    QTimer m_timer;
    SerialUpdateMachine m_machine;
    int m_pendingWaitMs = -1; // the wait to start once the port has written all, -1 none
    QElapsedTimer m_answerClock; // valid while a write caused by a read is on its way
    QList<qint64> m_answerToWriteNs;
};
