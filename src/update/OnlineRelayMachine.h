#pragma once

#include "NetPacket.h"
#include "BootloaderWire.h"
#include "ResponseFrameObject.h"
#include "UpdateText.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// The online update's relay between the pod's USB bootloader and the
// upgrade server, without any I/O: the serial bytes the bootloader sent,
// the server's records and connection changes, the expiry of the one
// deadline it asked for, all with the time they happened; out come the
// frames to write, the UID to send, the texts, the progress and the end.
// Boot start, the device UID to the server, then UUID, signature and the
// image in 116-byte chunks on the bootloader's requests; requests that come
// before the server's answer are kept and served when it arrives. One
// command is outstanding at a time: the next waits for its response, which
// must come within the answer deadline. A failure that ends the update is
// reported once (Aborted) and nothing more is written.
// Threading: a plain value, used by one thread at a time.
class OnlineRelayMachine
{
    Q_GADGET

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

    // The deadlines the machine keeps; the caller arms one timer for the
    // earliest of them.
    enum Timer {
        BootWait,      // the server connection before the boot start goes anyway
        UidWait,       // the server connection when the UID has arrived
        ServerSilence, // no byte from the server while its answer is awaited
        AnswerWait,    // the bootloader's response to the command written
        TimerCount,
    };
    Q_ENUM(Timer)

    struct Timeouts
    {
        int bootWait = 2000;
        int uidWait = 15000;
        int serverSilence = 30000;
        int answer = 500;
    };

    struct Output
    {
        enum Kind {
            WriteSerial,   // bytes: wire text for the bootloader
            SendUid,       // bytes: the UID for the server
            ConnectServer,
            DisconnectServer,
            ClosePort,
            Status,        // text, said: serialStatus
            Error,         // text, said: serialError
            Progress,      // value: percent (101 right before the last chunk)
            Frame,         // bytes: a received wire frame; value: its FrameType
            Command,       // func, tot, idx, bytes: a command frame served
            Response,      // idx, value: a response frame received
            Log,           // text: one line of podscope.update
            Arm,           // value: ms until the earliest deadline, -1 none; func: its Timer
            Completed,     // the last chunk was acknowledged
            Aborted,       // text, said: why the update ended
        };
        Kind kind;
        QByteArray bytes;
        QString text;
        int value = 0;
        int func = 0;
        int tot = 0;
        int idx = 0;
        // A Status, Error or Aborted text as its source and values, for the
        // operator's screen to render again in another language; `text` is
        // its rendering when it was made.
        UpdateText said = {};

        bool operator==(const Output &other) const
        {
            return kind == other.kind && bytes == other.bytes && text == other.text && value == other.value
                   && func == other.func && tot == other.tot && idx == other.idx;
        }
    };
    using Outputs = QList<Output>;

    static constexpr int ChunkSize = 116;
    static constexpr int MaxChunks = 65535;
    static constexpr int UidSize = 16;
    static constexpr int UuidSize = 16;
    static constexpr int SignatureSize = 64;
    static constexpr int AnswerHeadSize = 4 + UuidSize + SignatureSize;
    static constexpr quint16 RequestDelay = 15000;

    // The progress shown for chunk `index` of `count`: at least 3, at most 100.
    static int chunkProgress(int index, int count);

    explicit OnlineRelayMachine(const QString &portName) : m_portName(portName) {}
    OnlineRelayMachine(const QString &portName, const Timeouts &timeouts);

    RelayState relayState() const { return m_relayState; }
    bool isAborted() const { return m_aborted; }
    bool isCompleted() const { return m_completed; }
    // The interval the deadline `timer` was last armed with, -1 if never.
    int armedInterval(Timer timer) const { return m_interval[timer]; }
    // Whether the deadline `timer` is pending now.
    bool isArmed(Timer timer) const { return m_deadline[timer] >= 0; }

    // The port is open: connect to the server; the boot start goes once it
    // is up, or when the boot wait ends.
    Outputs start(qint64 now);
    Outputs serialData(qint64 now, const QByteArray &bytes);
    Outputs serverConnected(qint64 now);
    // A connection attempt ended unconnected.
    Outputs serverConnectFailed(qint64 now);
    Outputs serverDisconnected(qint64 now);
    Outputs serverBytesArrived(qint64 now);
    Outputs serverPacket(qint64 now, const NetPacket &packet);
    Outputs serverFramingError(qint64 now, const UpdateText &error);
    // The UID of a SendUid could not be written to the server.
    Outputs uidNotSent(qint64 now);
    // A port error: `lost` when the port is gone and the update cannot go on.
    Outputs portError(qint64 now, const UpdateText &text, bool lost);
    // The armed deadline has come: every deadline due by `now` is handled.
    Outputs timeout(qint64 now);
    // Ended from outside: nothing more comes out.
    void stop() { m_stopped = true; }

private:
    enum class Server { Connecting, Up, Down };

    void processFrame(const QByteArray &wire);
    void processResponse(const QByteArray &frame);
    void processCommand(const QByteArray &frame);
    void onSuccess();
    void onRetransmit();
    void onUidFrame(quint16 idx, const QByteArray &data);
    void finishUidWait();
    void acceptUid(quint16 idx, const QByteArray &uid);
    void serveRequest(quint8 func);
    void serveQueued();
    void acceptAnswer(const QByteArray &payload);
    void sendBootStartIfDue();
    void fire(Timer timer);
    void abort(const UpdateText &reason);

    // `again`: a retransmission, which goes before the commands waiting.
    void queueCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data, RelayState sent,
                      bool again = false);
    void writeNextCommand();
    void sendResponse(quint16 idx, ResponseFrameObject::ResponseStatus status);
    void sendBootStart(bool again = false);
    void sendRequestDelay(bool again = false);
    void sendUuid(bool again = false);
    void sendSignature(bool again = false);
    void sendChunk(int index, bool again = false);

    void arm(Timer timer);
    void disarm(Timer timer) { m_deadline[timer] = -1; }
    void emitOut(Output::Kind kind, const QString &text = QString(), const QByteArray &bytes = QByteArray(),
                 int value = 0);
    void emitText(Output::Kind kind, const UpdateText &text);
    // `source` with the port name for %1 and `values` after it.
    UpdateText portText(const char *source, const QStringList &values = {}) const;
    void status(const char *source, const QStringList &values = {}) { emitText(Output::Status, portText(source, values)); }
    void error(const UpdateText &text) { emitText(Output::Error, text); }
    void progress(int value) { emitOut(Output::Progress, QString(), QByteArray(), value); }
    Outputs begin(qint64 now);
    Outputs finish();

    QString m_portName;
    Timeouts m_timeouts;
    qint64 m_now = 0;
    qint64 m_deadline[TimerCount] = {-1, -1, -1, -1};
    int m_interval[TimerCount] = {-1, -1, -1, -1};
    qint64 m_armedFor = -1; // the deadline the caller's timer was last armed for
    Outputs m_out;

    BootloaderWire::Assembler m_assembler;
    struct Queued
    {
        QByteArray wire;
        RelayState sent; // the state once it is written
    };
    QList<Queued> m_commandQueue; // commands waiting for the outstanding one's response
    bool m_waitingAnswer = false;
    Server m_server = Server::Down;
    RelayState m_relayState = RelayIdle;
    bool m_started = false;
    bool m_bootPending = false;
    bool m_uidWaiting = false;
    qint64 m_uidWaitSince = 0;
    quint16 m_pendingUidIdx = 0;
    QByteArray m_pendingUid;
    bool m_uidSent = false;
    bool m_haveAnswer = false;
    QList<quint8> m_pendingRequests;
    QByteArray m_uuid;
    QByteArray m_signature;
    QByteArray m_firmware;
    int m_totalChunks = 0;
    int m_chunkIndex = 0; // int: stepping past chunk 65,535 must not wrap to 0
    bool m_completed = false;
    bool m_aborted = false;
    bool m_stopped = false;
};
