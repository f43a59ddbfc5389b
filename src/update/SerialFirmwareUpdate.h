#pragma once

#include "FirmwareFile.h"
#include "SerialUpdateMachine.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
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
    void message(const UpdateText &text);
    // The end of a started update (not emitted for a refusal before start).
    void finished(bool success);
    // isRunning() has become false: the update ended, or its file was refused.
    void stopped();

public:
    explicit SerialFirmwareUpdate(QObject *parent = nullptr);
    ~SerialFirmwareUpdate() override;

    // Reading the file, or the machine at work.
    bool isRunning() const { return m_loading || m_machine.state() != SerialUpdateMachine::State::Idle; }
    SerialUpdateMachine::State state() const { return m_machine.state(); }
    void setTimeouts(const SerialUpdateMachine::Timeouts &timeouts) { m_machine.setTimeouts(timeouts); }

    // Starts an update of the file at `filePath` over `portName` at `baud`.
    // Refuses (message, nothing opened or sent) when an update runs, the
    // path is empty, no handshake answer is configured, the file is not a
    // regular file, cannot be read or does not fit, or the port does not
    // open. The file is read off this thread: those refusals come later,
    // from the event loop.
    void start(const QString &portName, int baud, const QString &filePath, const QString &handshakeAnswer);

    // The wait the machine last asked for, in ms (-1 none yet): its timer
    // runs for that once the bytes before it are written.
    int waitMs() const { return m_waitMs; }

    // The port is open: an update runs, or an ended one still writes out its last bytes.
    bool isPortOpen() const { return m_port.isOpen(); }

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

    void onLoaded();
    bool openPort(const QString &portName, int baud);
    void apply(const SerialUpdateMachine::Outputs &outputs);
    void startWait(int ms);
    // `cancelled`: the last bytes are a cancel the receiver must still read.
    void closePort(bool cancelled = false);
    void finishClose();
    // The refusal's English in the log (`logText` when given), the reason to the operator.
    void refuse(const UpdateText &reason, const QString &logText = QString());
    static void logUpdate(const QString &text);

    struct Pending
    {
        QString portName;
        int baud = 0;
        QString filePath;
        QByteArray handshakeAnswer;
    };

    QSerialPort m_port;
    QFutureWatcher<FirmwareFile::Loaded> m_load;
    bool m_loading = false;
    Pending m_pending; // the start waiting for its file
    QTimer m_timer;
    QTimer m_drainTimer; // an ended update's last bytes on their way; the port closes after
    bool m_cancelGrace = false; // a cancel went: it is sent again at the receiver's next byte
    SerialUpdateMachine m_machine;
    int m_pendingWaitMs = -1; // the wait to start once the port has written all, -1 none
    int m_waitMs = -1;        // the wait last asked for
    QElapsedTimer m_answerClock; // valid while a write caused by a read is on its way
    QList<qint64> m_answerToWriteNs;
};
