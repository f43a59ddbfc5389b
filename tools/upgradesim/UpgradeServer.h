#pragma once

#include "PeerWire.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// Plays the upgrade server on loopback: takes NetPackets, answers a device
// UID message (code 1) with code 0x4001, a UUID, a signature and the image,
// or misbehaves as chosen: the error code, a wrong header, an oversized or
// negative length, a short answer, garbage, a close mid-answer, silence.
// Its records are cut and built by PeerWire, not the program's code.
// Threading: one thread (the program's main thread); no locks.
class UpgradeServer : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Normal, Error, WrongHeader, Oversized, NegativeLength, ShortAnswer, Garbage, CloseMid, Silent, UnknownCode };

    struct Options {
        Mode mode = Mode::Normal;
        QByteArray uuid;
        QByteArray signature;
        QByteArray image;
        int delayMs = 0;  // before the answer
        int pieceSize = 0; // send the answer in pieces of this size, 0 = at once
    };

    explicit UpgradeServer(const Options &options, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    static bool parseMode(const QString &text, Mode &mode);

signals:
    void logLine(QString line);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket);
    QByteArray answerBytes() const;
    void sendInPieces(QTcpSocket *socket, const QByteArray &bytes, qsizetype offset);

    Options m_options;
    QTcpServer m_server;
    QHash<QTcpSocket *, PeerWire::RecordCutter> m_cutters;
};
