#include "OnlineBootloader.h"

#include "BootloaderFunction.h"
#include "CommandFrameObject.h"
#include "ResponseFrameObject.h"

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
        QByteArray frame;
        if (!BootloaderWire::wireToFrame(wire, frame)) {
            emit logLine(QStringLiteral("bad wire text %1").arg(QString::fromLatin1(wire.trimmed())));
            continue;
        }
        handleFrame(frame);
    }
    flushOut();
}

void OnlineBootloader::handleFrame(const QByteArray &frame)
{
    if (frame.at(0) == ResponseFrameObject::Lead) {
        ResponseFrameObject response;
        if (response.decode(frame))
            handleResponse(response.m_idx, response.m_status);
        return;
    }
    CommandFrameObject command;
    if (!command.decode(frame) || CommandFrameObject::checksum(frame)
            != quint16((quint8(frame.at(frame.size() - 3)) << 8) | quint8(frame.at(frame.size() - 2)))) {
        emit logLine(QStringLiteral("bad command frame"));
        respond(0, ResponseFrameObject::Retransmit);
        return;
    }
    handleCommand(command.m_func, command.m_tot, command.m_idx, command.m_data);
}

void OnlineBootloader::handleResponse(quint16 idx, int status)
{
    emit logLine(QStringLiteral("response %1 status %2 to %3").arg(idx).arg(status).arg(m_lastSent, 2, 16, QLatin1Char('0')));
    if (status != ResponseFrameObject::Success)
        emit logLine(QStringLiteral("refused %1").arg(m_lastSent, 2, 16, QLatin1Char('0')));
}

void OnlineBootloader::handleCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data)
{
    if (int(func) == m_options.failureFunction) {
        emit logLine(QStringLiteral("refusing command %1").arg(func, 2, 16, QLatin1Char('0')));
        respond(idx, ResponseFrameObject::Failure);
        return;
    }
    switch (func) {
    case FuncBootStart:
        emit logLine(QStringLiteral("boot start"));
        respond(idx, ResponseFrameObject::Success);
        sendCommand(FuncUid, m_options.uid);
        emit logLine(QStringLiteral("uid sent"));
        break;
    case FuncRequestDelay:
        emit logLine(QStringLiteral("request delay %1").arg(QString::fromLatin1(data.toHex().toUpper())));
        respond(idx, ResponseFrameObject::Success);
        sendCommand(FuncUuidRequest);
        break;
    case FuncUuid:
        emit logLine(QStringLiteral("uuid %1").arg(QString::fromLatin1(data.toHex().toUpper())));
        respond(idx, ResponseFrameObject::Success);
        sendCommand(FuncSignatureRequest);
        break;
    case FuncSignature:
        emit logLine(QStringLiteral("signature %1").arg(QString::fromLatin1(data.toHex().toUpper())));
        respond(idx, ResponseFrameObject::Success);
        sendCommand(FuncFirmwareRequest);
        break;
    case FuncChunk:
        handleChunk(tot, idx, data);
        break;
    default:
        emit logLine(QStringLiteral("unknown command %1").arg(func, 2, 16, QLatin1Char('0')));
        respond(idx, ResponseFrameObject::Failure);
        break;
    }
}

void OnlineBootloader::handleChunk(quint16 tot, quint16 idx, const QByteArray &data)
{
    if (idx == m_options.retransmitChunk && !m_retransmitted) {
        m_retransmitted = true;
        emit logLine(QStringLiteral("asking again for chunk %1").arg(idx));
        respond(idx, ResponseFrameObject::Retransmit);
        return;
    }
    if (idx == m_options.failureChunk && !m_failed) {
        m_failed = true;
        emit logLine(QStringLiteral("refusing chunk %1, asking for the firmware again").arg(idx));
        respond(idx, ResponseFrameObject::Failure);
        m_image.clear();
        m_nextChunk = 1;
        sendCommand(FuncFirmwareRequest);
        return;
    }
    if (idx != m_nextChunk) {
        emit logLine(QStringLiteral("chunk %1 out of order, expected %2").arg(idx).arg(m_nextChunk));
        respond(idx, ResponseFrameObject::Retransmit);
        return;
    }
    m_image.append(data);
    ++m_nextChunk;
    respond(idx, ResponseFrameObject::Success);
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
    writeFrame(ResponseFrameObject(idx, ResponseFrameObject::ResponseStatus(status)).encode());
}

void OnlineBootloader::sendCommand(quint8 func, const QByteArray &data)
{
    m_lastSent = func;
    writeFrame(CommandFrameObject(func, 1, 1, data).encode());
}

void OnlineBootloader::writeFrame(const QByteArray &frame)
{
    QByteArray wire;
    if (!BootloaderWire::frameToWire(frame, wire))
        return;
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
