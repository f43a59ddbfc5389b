#include "UpgradeServer.h"

#include "PeerWire.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

UpgradeServer::UpgradeServer(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    connect(&m_server, &QTcpServer::newConnection, this, &UpgradeServer::onNewConnection);
}

bool UpgradeServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

// Matches the exact lower-case name; on an unknown one it returns false and leaves mode as it was.
bool UpgradeServer::parseMode(const QString &text, Mode &mode)
{
    static const QHash<QString, Mode> modes{
        {QStringLiteral("normal"), Mode::Normal},           {QStringLiteral("error"), Mode::Error},
        {QStringLiteral("wrong-header"), Mode::WrongHeader}, {QStringLiteral("oversized"), Mode::Oversized},
        {QStringLiteral("negative-length"), Mode::NegativeLength}, {QStringLiteral("short-answer"), Mode::ShortAnswer},
        {QStringLiteral("garbage"), Mode::Garbage},         {QStringLiteral("close-mid"), Mode::CloseMid},
        {QStringLiteral("silent"), Mode::Silent},           {QStringLiteral("unknown-code"), Mode::UnknownCode},
    };
    const auto it = modes.constFind(text);
    if (it == modes.constEnd())
        return false;
    mode = it.value();
    return true;
}

void UpgradeServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        emit logLine(QStringLiteral("client connected"));
        m_cutters.insert(socket, PeerWire::RecordCutter());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            emit logLine(QStringLiteral("client disconnected"));
            m_cutters.remove(socket);
            socket->deleteLater();
        });
    }
}

void UpgradeServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_cutters.find(socket);
    if (it == m_cutters.end())
        return;
    const PeerWire::RecordCutter::Cut cut = it->feed(socket->readAll());
    if (cut.error)
        emit logLine(QStringLiteral("bad packet"));
    for (const QByteArray &payload : cut.payloads) {
        if (payload.size() < 4 || PeerWire::codeOf(payload) != PeerWire::UidCode) {
            emit logLine(QStringLiteral("unexpected packet of %1 bytes").arg(payload.size()));
            continue;
        }
        emit logLine(QStringLiteral("uid %1").arg(QString::fromLatin1(payload.mid(4).toHex().toUpper())));
        QTimer::singleShot(m_options.delayMs, socket, [this, socket] { answer(socket); });
    }
}

QByteArray UpgradeServer::answerBytes() const
{
    const QByteArray body = m_options.uuid + m_options.signature + m_options.image;
    QByteArray bytes = PeerWire::record(PeerWire::AnswerCode, body);
    switch (m_options.mode) {
    case Mode::Error:
        return PeerWire::record(PeerWire::ErrorCode, {});
    case Mode::UnknownCode:
        return PeerWire::record(0x1234, {});
    case Mode::WrongHeader:
        bytes.replace(0, 4, QByteArray::fromHex("FC55AA33"));
        return bytes;
    case Mode::Oversized:
        qToLittleEndian(qint32(0x7FFFFFF0), bytes.data() + 4);
        return bytes;
    case Mode::NegativeLength:
        qToLittleEndian(qint32(-5), bytes.data() + 4);
        return bytes;
    case Mode::ShortAnswer:
        return PeerWire::record(PeerWire::AnswerCode, body.left(83 - 4)); // an 83-byte payload
    case Mode::Garbage:
        return QByteArray("this is not a packet at all, just noise \x01\x02\x03\xFF\xFE", 45);
    default:
        return bytes;
    }
}

void UpgradeServer::answer(QTcpSocket *socket)
{
    if (m_options.mode == Mode::Silent) {
        emit logLine(QStringLiteral("staying silent"));
        return;
    }
    QByteArray bytes = answerBytes();
    if (m_options.mode == Mode::CloseMid) {
        emit logLine(QStringLiteral("closing after %1 of %2 bytes").arg(bytes.size() / 2).arg(bytes.size()));
        socket->write(bytes.left(bytes.size() / 2));
        socket->flush();
        // Closes once pending data is written, so the first half still goes out.
        socket->disconnectFromHost();
        return;
    }
    emit logLine(QStringLiteral("answering with %1 bytes").arg(bytes.size()));
    if (m_options.pieceSize > 0) {
        sendInPieces(socket, bytes, 0);
        return;
    }
    socket->write(bytes);
}

// Sends one piece and schedules the next: 10 bytes in pieces of 4 go out from offsets 0, 4 and 8,
// the last with 2 bytes. The piece size must be above 0, or the offset would never advance.
void UpgradeServer::sendInPieces(QTcpSocket *socket, const QByteArray &bytes, qsizetype offset)
{
    socket->write(bytes.mid(offset, m_options.pieceSize));
    socket->flush();
    const qsizetype next = offset + m_options.pieceSize;
    if (next < bytes.size())
        QTimer::singleShot(2, socket, [this, socket, bytes, next] { sendInPieces(socket, bytes, next); });
}
