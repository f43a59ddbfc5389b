#include "OnlineBootloader.h"

#include "PeerWire.h"

#include <QFile>

OnlineBootloader::OnlineBootloader(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    connect(&m_port, &QSerialPort::readyRead, this, &OnlineBootloader::onReadyRead);
}

bool OnlineBootloader::open(const QString &device, int baud)
{
    m_port.setPortName(device);
    m_port.setBaudRate(baud);
    return m_port.open(QIODevice::ReadWrite);
}

namespace {

// The bootloader's function codes and response statuses, as the pod knows them.
enum : quint8 {
    BootStart = 0x00, RequestDelay = 0x01, Uid = 0x10, UuidRequest = 0x11, SignatureRequest = 0x12,
    FirmwareRequest = 0x13, Uuid = 0x21, Signature = 0x22, Chunk = 0x23,
};
enum : quint8 { Success = 0, Failure = 1, Retransmit = 2 };

} // namespace

void OnlineBootloader::onReadyRead()
{
    const QList<QByteArray> frames = m_assembler.feed(m_port.readAll());
    if (m_options.silent)
        return;
    for (const QByteArray &wire : frames) {
        if (m_options.garbage) {
            m_port.write("?!\r\n~XYZ\r#12\rnonsense");
            continue;
        }
        PeerWire::Frame frame;
        if (!PeerWire::parse(wire, frame)) {
            emit logLine(QStringLiteral("bad wire text %1").arg(QString::fromLatin1(wire.trimmed())));
            continue;
        }
        handleFrame(frame);
    }
    flushOut();
}

void OnlineBootloader::handleFrame(const PeerWire::Frame &frame)
{
    if (frame.response) {
        handleResponse(frame.idx, frame.status);
        return;
    }
    if (!frame.checksumOk) {
        emit logLine(QStringLiteral("bad command frame"));
        respond(0, Retransmit);
        return;
    }
    handleCommand(frame.func, frame.tot, frame.idx, frame.data);
}

void OnlineBootloader::handleResponse(quint16 idx, int status)
{
    emit logLine(QStringLiteral("response %1 status %2 to %3").arg(idx).arg(status).arg(m_lastSent, 2, 16, QLatin1Char('0')));
    if (status != Success)
        emit logLine(QStringLiteral("refused %1").arg(m_lastSent, 2, 16, QLatin1Char('0')));
}

void OnlineBootloader::handleCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data)
{
    if (int(func) == m_options.failureFunction) {
        emit logLine(QStringLiteral("refusing command %1").arg(func, 2, 16, QLatin1Char('0')));
        respond(idx, Failure);
        return;
    }
    switch (func) {
    case BootStart:
        emit logLine(QStringLiteral("boot start"));
        respond(idx, Success);
        sendCommand(Uid, m_options.uid);
        emit logLine(QStringLiteral("uid sent"));
        break;
    case RequestDelay:
        emit logLine(QStringLiteral("request delay %1").arg(QString::fromLatin1(data.toHex().toUpper())));
        respond(idx, Success);
        sendCommand(UuidRequest);
        break;
    case Uuid:
        emit logLine(QStringLiteral("uuid %1").arg(QString::fromLatin1(data.toHex().toUpper())));
        respond(idx, Success);
        sendCommand(SignatureRequest);
        break;
    case Signature:
        emit logLine(QStringLiteral("signature %1").arg(QString::fromLatin1(data.toHex().toUpper())));
        respond(idx, Success);
        sendCommand(FirmwareRequest);
        break;
    case Chunk:
        handleChunk(tot, idx, data);
        break;
    default:
        emit logLine(QStringLiteral("unknown command %1").arg(func, 2, 16, QLatin1Char('0')));
        respond(idx, Failure);
        break;
    }
}

void OnlineBootloader::handleChunk(quint16 tot, quint16 idx, const QByteArray &data)
{
    if (idx == m_options.retransmitChunk && !m_retransmitted) {
        m_retransmitted = true;
        emit logLine(QStringLiteral("asking again for chunk %1").arg(idx));
        respond(idx, Retransmit);
        return;
    }
    if (idx == m_options.failureChunk && !m_failed) {
        m_failed = true;
        emit logLine(QStringLiteral("refusing chunk %1, asking for the firmware again").arg(idx));
        respond(idx, Failure);
        m_image.clear();
        m_nextChunk = 1;
        sendCommand(FirmwareRequest);
        return;
    }
    if (idx != m_nextChunk) {
        emit logLine(QStringLiteral("chunk %1 out of order, expected %2").arg(idx).arg(m_nextChunk));
        respond(idx, Retransmit);
        return;
    }
    m_image.append(data);
    ++m_nextChunk;
    respond(idx, Success);
    if (idx < tot)
        return;
    if (!m_options.outPath.isEmpty()) {
        QFile file(m_options.outPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(m_image);
    }
    emit logLine(QStringLiteral("image complete %1 bytes in %2 chunks").arg(m_image.size()).arg(tot));
}

void OnlineBootloader::respond(quint16 idx, int status)
{
    writeWire(PeerWire::responseWire(idx, quint8(status)));
}

void OnlineBootloader::sendCommand(quint8 func, const QByteArray &data)
{
    m_lastSent = func;
    writeWire(PeerWire::commandWire(func, 1, 1, data));
}

void OnlineBootloader::writeWire(const QByteArray &wire)
{
    m_out.append(wire);
    if (!m_options.joined)
        flushOut();
}

void OnlineBootloader::flushOut()
{
    if (m_out.isEmpty())
        return;
    m_port.write(m_out);
    m_port.flush();
    m_out.clear();
}
