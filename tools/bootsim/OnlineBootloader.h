#pragma once

#include "PeerWire.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

// Plays the pod's USB bootloader of the online update on a serial device:
// answers the boot start, sends its UID, takes the request delay, asks for
// UUID, signature and firmware, assembles the chunks and writes the image.
// Misbehaviour switches make it refuse, ask again, stay silent, answer
// garbage or write its answers together.
// Its frames are cut, read and written by PeerWire, not the program's code.
// Threading: one thread (the program's main thread); no locks.
class OnlineBootloader : public QObject
{
    Q_OBJECT

public:
    struct Options {
        QByteArray uid = QByteArray::fromHex("30313233343536373839414243444546");
        QString outPath;          // where the assembled image goes
        int retransmitChunk = 0;  // answer this chunk with Retransmit once
        int failureChunk = 0;     // answer this chunk with Failure once, then ask again
        int failureFunction = -1; // answer this command with Failure every time
        bool silent = false;      // read everything, answer nothing
        bool garbage = false;     // answer everything with nonsense
        bool joined = false;      // a response and the next request in one write
    };

    explicit OnlineBootloader(const Options &options, QObject *parent = nullptr);

    bool open(const QString &device, int baud);
    QString errorString() const { return m_port.errorString(); }

signals:
    void logLine(QString line);

private:
    void onReadyRead();
    void handleFrame(const PeerWire::Frame &frame);
    void handleResponse(quint16 idx, int status);
    void handleCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data);
    void handleChunk(quint16 tot, quint16 idx, const QByteArray &data);
    void respond(quint16 idx, int status);
    void sendCommand(quint8 func, const QByteArray &data = QByteArray());
    void writeWire(const QByteArray &wire);
    void flushOut();

    Options m_options;
    QSerialPort m_port;
    PeerWire::FrameCutter m_assembler;
    QByteArray m_out;     // answers of one read, written together when joined
    quint8 m_lastSent = 0xFF;
    QByteArray m_image;
    int m_nextChunk = 1;
    bool m_retransmitted = false;
    bool m_failed = false;
};
