#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "UpdateText.h"

// The steps of the serial firmware update, without any I/O: the bootloader
// command, the textual handshake, the YMODEM batch of one file and the
// bootloader's success line. Its inputs are what the port read, the expiry
// of the time-out it asked for, and an outside abort (port lost); its
// outputs are a list of steps for the caller to carry out in order (write
// these bytes, log this line, start or stop the time-out, report progress,
// the end). Answers are consumed byte by byte in the states that wait for
// control bytes, so the result does not depend on how the bootloader's
// bytes are split into reads.
// Threading: a plain value, used by one thread at a time.
class SerialUpdateMachine
{
public:
    enum class State {
        Idle,
        WaitNewBoot,
        WaitBootAnswer,
        WaitCrcRequest,
        WaitDataStart,
        WaitEotNak,
        WaitEotAck,
        WaitNullHeaderRequest,
        WaitNullHeaderAck,
        Transferring,
        WaitSuccess,
    };

    struct Output
    {
        enum Kind {
            Write,      // bytes: write them to the port
            Log,        // text: one log line
            Received,   // text: the read buffer rendered for the trace log
            StartTimer, // value: milliseconds of the current wait
            StopTimer,
            Progress,   // value: percent
            Finished,   // value: 1 success, 0 abort; why: the reason, text: its English
        };
        Kind kind;
        QByteArray bytes;
        QString text;
        int value = 0;
        UpdateText why;

        bool operator==(const Output &other) const
        {
            return kind == other.kind && bytes == other.bytes && text == other.text && value == other.value
                   && why == other.why;
        }
    };
    using Outputs = QList<Output>;

    // Milliseconds of each wait.
    struct Timeouts
    {
        int newBoot = 6000;
        int bootAnswer = 3000;
        int crcRequest = 6000;
        int dataStart = 3000;
        int answer = 3000;
        int success = 20000;
    };

    static constexpr int MaxRetries = 3;
    // A firmware image is held in memory whole; anything larger is refused.
    static constexpr qint64 MaxFirmwareSize = 64 * 1024 * 1024;
    // The command that restarts the pod into its bootloader: the short
    // frame with command 0x28 and its checksum.
    static QByteArray bootloaderCommand();
    static constexpr const char *SuccessLine = "Korvel_thread->Update success!";

    // Why `data` named `fileName` cannot be sent (empty, too large, name and
    // size do not fit the header block), or an empty text when it can.
    static UpdateText refusal(const QString &fileName, const QByteArray &data);

    State state() const { return m_state; }
    void setTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }

    // Starts an update of `data` (already checked with refusal()) under the
    // name `fileName`, answering the handshake with `handshakeAnswer`.
    Outputs start(const QString &fileName, const QByteArray &data, const QByteArray &handshakeAnswer);
    Outputs received(const QByteArray &bytes);
    Outputs timeout();
    // Ends a running update from outside (the port is gone); nothing when idle.
    Outputs abort(const UpdateText &reason);

private:
    bool step();
    bool stepNewBoot();
    bool stepBootAnswer();
    bool stepCrcRequest();
    bool stepControlByte();
    bool stepNullHeaderAck();
    void handleTransferResponse(char byte);
    void handleEotAnswer(char byte);
    bool checkSuccess();
    void boundBuffer(int keep);

    void startTransfer();
    void sendPacket(int number);
    // Ends the update; once the YMODEM header has gone, CAN CAN first.
    void abortTransfer(const UpdateText &reason);
    void finish(int value, const UpdateText &why);
    bool transferBegan() const;
    void setProgress(int percent);

    void write(const QByteArray &bytes) { m_out.append({Output::Write, bytes, QString(), 0, UpdateText()}); }
    void log(const QString &text) { m_out.append({Output::Log, QByteArray(), text, 0, UpdateText()}); }
    void startTimer(int ms) { m_out.append({Output::StartTimer, QByteArray(), QString(), ms, UpdateText()}); }
    void stopTimer() { m_out.append({Output::StopTimer, QByteArray(), QString(), 0, UpdateText()}); }
    Outputs takeOutputs();

    State m_state = State::Idle;
    Timeouts m_timeouts;
    QByteArray m_buffer;
    QByteArray m_firmware;
    QByteArray m_header;
    QByteArray m_handshakeAnswer;
    int m_currentPacket = 0;
    int m_retryCount = 0;
    int m_totalPackets = 0;
    int m_progress = -1;
    Outputs m_out;
};
