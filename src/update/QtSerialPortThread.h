#pragma once

#include "FrameType.h"
#include "NetPacket.h"
#include "BootloaderWire.h"
#include "ResponseFrameObject.h"
#include "SerialPortCommunicator.h"
#include "TcpClient.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

// The online firmware update's relay between the pod's USB bootloader
// (hex-text frames through a SerialPortCommunicator) and the upgrade server
// (NetPackets through a TcpClient): boot start, the device UID to the
// server, then UUID, signature and the image in 116-byte chunks to the
// bootloader on its requests. Requests that come before the server's
// answer are kept and served when it arrives. A failure that ends the
// update (port lost, no answer from the bootloader, the server's error
// answer, garbage or a drop before its answer is complete) is reported
// once, closes the port and writes nothing more: relayAborted.
// Threading: the object, its TcpClient and the communicator live on the GUI
// thread, where every slot, timer and sender runs. The relay thread runs
// only run(): it takes entries of m_sendQueue, posts each write to the
// communicator's thread and reports a missing response on time. m_mutex
// guards m_sendQueue, m_stopRequested, m_waitingAnswer, m_sentAt,
// m_sentSerial and m_answeredSerial; m_condition wakes run().
class QtSerialPortThread : public QThread
{
    Q_OBJECT

public:
    enum RelayState {
        RelayIdle,
        RelayRefused,
        BootStartSent,
        BootStartAcked,
        DelaySent,
        DelayAcked,
        UuidSent,
        UuidAcked,
        SignatureSent,
        SignatureAcked,
        ChunkSent,
        ChunkAcked,
    };
    Q_ENUM(RelayState)

    static constexpr int ChunkSize = 116;
    static constexpr int MaxChunks = 65535;

    explicit QtSerialPortThread(SerialPortCommunicator *serial, QObject *parent = nullptr);
    // The progress shown for chunk `index` of `count`: at least 3, at most 100.
    static int chunkProgress(int index, int count);
    ~QtSerialPortThread() override;

    // The upgrade server; must be set before startRelay.
    void setServer(const QString &host, quint16 port);
    // Opens the port and starts the relay; false (with serialError) when the
    // server address is missing or the port cannot be opened.
    bool startRelay();
    // How long the server may stay silent while its answer to the UID is
    // awaited (default 30 s); for tests.
    void setServerSilenceLimit(int ms) { m_serverSilence.setInterval(ms); }
    // Disconnects from the server, ends the thread and closes the port.
    void stopRelay();

    RelayState relayState() const { return m_relayState; }

signals:
    void frameReceived(FrameType type, QByteArray frameData);
    void commandFrameReceived(uchar func, ushort tot, ushort idx, QByteArray data);
    void responseFrameReceived(ushort idx, ResponseFrameObject::ResponseStatus status);
    void serialError(QString error);
    void serialStatus(QString status);
    void dataSent(QByteArray data);
    void dataReceived(QByteArray data);
    void progressStatus(int pstatus);
    // The update has ended in failure; the port is closed, nothing more is written.
    void relayAborted(QString reason);

protected:
    void run() override;

private slots:
    void handleReadyRead(QByteArray data);
    void handleError(QSerialPort::SerialPortError error);
    void packetReceived(NetPacket packet);

private:
    struct QueueEntry {
        QByteArray wire;
        bool expectsResponse = false;
        qint64 queuedAt = 0;
    };

    void connectPeers();
    void processCompleteFrame(const QByteArray &wire);
    void processResponse(const QByteArray &frame);
    void processCommand(const QByteArray &frame);
    void onResponseSuccess();
    void onResponseRetransmit();
    void onUidFrame(quint16 idx, const QByteArray &data);
    void finishUidWait();
    void acceptUid(quint16 idx, const QByteArray &uid);
    void serveRequest(quint8 func);
    void servePendingRequests();
    bool acceptServerAnswer(const QByteArray &payload);
    void sendBootStartIfDue();
    void onServerDisconnected();
    void onServerError();
    void onServerFramingError(const QString &error);
    void onAnswerTimeout(quint64 serial);
    void abortRelay(const QString &reason);
    void postWrite(const QByteArray &wire);
    void enqueue(const QByteArray &wire, bool expectsResponse);
    bool queueCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data);
    bool sendResponse(quint16 idx, ResponseFrameObject::ResponseStatus status);
    bool sendBootStart();
    bool sendRequestDelay(quint16 delay);
    bool sendUuid(const QByteArray &uuid);
    bool sendSignature(const QByteArray &signature);
    bool sendFirmwareChunk(quint16 count, quint16 index, const QByteArray &image);
    QString portText(const QString &format) const;

    SerialPortCommunicator *m_serial;
    TcpClient m_tcpClient;
    QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_stopRequested = false;        // guarded by m_mutex
    QList<QueueEntry> m_sendQueue;       // guarded by m_mutex
    BootloaderWire::Assembler m_rxAssembler; // m_rxBuffer, m_rxState, m_frameBuffer
    int m_answerTimeout = 500;
    bool m_waitingAnswer = false;        // guarded by m_mutex
    qint64 m_sentAt = 0;                 // guarded by m_mutex; m_clock ms
    quint64 m_sentSerial = 0;            // guarded by m_mutex; commands written
    quint64 m_answeredSerial = 0;        // guarded by m_mutex; last command answered
    QElapsedTimer m_clock;
    RelayState m_relayState = RelayIdle;
    QByteArray m_uid;
    quint16 m_requestDelay = 15000;
    QByteArray m_uuid;
    QByteArray m_signature;
    QByteArray m_firmware;
    quint16 m_totalChunks = 0;
    quint16 m_chunkIndex = 0;

    QString m_host;
    quint16 m_port = 7003;
    QTimer m_bootTimer;                  // the wait for the server before the boot start
    bool m_bootPending = false;
    QTimer m_serverSilence;              // no byte from the server while its answer is awaited
    QTimer m_uidWaitTimer;               // the wait for the server when the UID arrives
    QElapsedTimer m_uidWaitClock;
    bool m_uidWaiting = false;
    quint16 m_pendingUidIdx = 0;
    QByteArray m_pendingUid;
    bool m_uidSent = false;              // the UID went to the server
    bool m_haveAnswer = false;           // the server's UUID, signature and image are here
    QList<quint8> m_pendingRequests;     // bootloader requests waiting for that answer
    bool m_aborted = false;
};
