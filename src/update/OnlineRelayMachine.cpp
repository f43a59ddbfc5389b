#include "OnlineRelayMachine.h"

#include "BootloaderFunction.h"
#include "CommandFrameObject.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {

// The device UID as the operator reads it: raw bytes, so in hexadecimal.
QString uidText(const QByteArray &uid)
{
    return QString::fromLatin1(uid.toHex().toUpper());
}

// A text of the machine's own, translated when it is shown.
UpdateText said(const char *source, const QStringList &values = {})
{
    return UpdateText::translated("OnlineRelayMachine", source, values);
}

} // namespace

int OnlineRelayMachine::chunkProgress(int index, int count)
{
    return count > 0 ? qMax(3, qMin(100, int(qint64(index) * 100 / count))) : 3;
}

OnlineRelayMachine::OnlineRelayMachine(const QString &portName, const Timeouts &timeouts)
    : m_portName(portName), m_timeouts(timeouts)
{
}

OnlineRelayMachine::Outputs OnlineRelayMachine::begin(qint64 now)
{
    m_now = qMax(m_now, now);
    m_out.clear();
    return {};
}

// Ends an input: the outputs, and a new arming of the caller's timer when
// the earliest deadline has moved.
OnlineRelayMachine::Outputs OnlineRelayMachine::finish()
{
    if (m_stopped)
        return {};
    qint64 earliest = -1;
    int which = -1;
    for (int t = 0; t < TimerCount; ++t) {
        if (m_deadline[t] >= 0 && (earliest < 0 || m_deadline[t] < earliest)) {
            earliest = m_deadline[t];
            which = t;
        }
    }
    if (earliest != m_armedFor) {
        m_armedFor = earliest;
        Output arm{Output::Arm, {}, {}, earliest < 0 ? -1 : int(qMax<qint64>(0, earliest - m_now))};
        arm.func = which;
        m_out.append(arm);
    }
    Outputs out;
    out.swap(m_out);
    return out;
}

void OnlineRelayMachine::emitOut(Output::Kind kind, const QString &text, const QByteArray &bytes, int value)
{
    m_out.append(Output{kind, bytes, text, value});
}

void OnlineRelayMachine::emitText(Output::Kind kind, const UpdateText &text)
{
    Output out{kind, {}, text.text()};
    out.said = text;
    m_out.append(out);
}

UpdateText OnlineRelayMachine::portText(const char *source, const QStringList &values) const
{
    return said(source, QStringList{m_portName} + values);
}

void OnlineRelayMachine::arm(Timer timer)
{
    static_assert(TimerCount == 4, "one interval per timer");
    const int ms[TimerCount] = {m_timeouts.bootWait, m_timeouts.uidWait, m_timeouts.serverSilence,
                                m_timeouts.answer};
    m_deadline[timer] = m_now + ms[timer];
    m_interval[timer] = ms[timer];
}

OnlineRelayMachine::Outputs OnlineRelayMachine::start(qint64 now)
{
    begin(now);
    if (m_started || m_stopped)
        return finish();
    m_started = true;
    m_server = Server::Connecting;
    emitOut(Output::ConnectServer);
    status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 已打开"));
    m_bootPending = true;
    arm(BootWait);
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serialData(qint64 now, const QByteArray &bytes)
{
    begin(now);
    if (!m_started || m_aborted || m_stopped)
        return finish();
    const QList<QByteArray> frames = m_assembler.feed(bytes);
    for (const QByteArray &frame : frames) {
        if (m_aborted)
            break;
        processFrame(frame);
    }
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serverConnected(qint64 now)
{
    begin(now);
    m_server = Server::Up;
    if (m_started && !m_aborted) {
        sendBootStartIfDue();
        if (m_uidWaiting)
            finishUidWait();
    }
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serverConnectFailed(qint64 now)
{
    begin(now);
    m_server = Server::Down;
    if (m_uidWaiting && !m_aborted)
        finishUidWait();
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serverDisconnected(qint64 now)
{
    begin(now);
    // The client reconnects on its own after a drop.
    m_server = Server::Connecting;
    if (m_uidSent && !m_haveAnswer)
        abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "服务器连接中断，未收到完整应答")));
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serverBytesArrived(qint64 now)
{
    begin(now);
    if (isArmed(ServerSilence))
        arm(ServerSilence); // the answer is still coming
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serverFramingError(qint64 now, const UpdateText &error)
{
    begin(now);
    if (m_uidSent && !m_haveAnswer)
        abort(UpdateText::translated("OnlineRelayMachine", QT_TRANSLATE_NOOP("OnlineRelayMachine", "报文错误: %1"),
                                     error));
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::uidNotSent(qint64 now)
{
    begin(now);
    m_uidSent = false;
    disarm(ServerSilence);
    abort(portText(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 无法向服务器发送UID")));
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::portError(qint64 now, const UpdateText &text, bool lost)
{
    begin(now);
    if (m_aborted || !m_started)
        return finish();
    if (lost)
        abort(text);
    else
        error(text);
    return finish();
}

OnlineRelayMachine::Outputs OnlineRelayMachine::timeout(qint64 now)
{
    begin(now);
    m_armedFor = -1; // the caller's timer has fired
    for (;;) {
        int due = -1;
        for (int t = 0; t < TimerCount; ++t) {
            if (m_deadline[t] >= 0 && m_deadline[t] <= m_now && (due < 0 || m_deadline[t] < m_deadline[due]))
                due = t;
        }
        if (due < 0 || m_aborted)
            break;
        disarm(Timer(due));
        fire(Timer(due));
    }
    return finish();
}

void OnlineRelayMachine::fire(Timer timer)
{
    switch (timer) {
    case BootWait:
        sendBootStartIfDue();
        break;
    case UidWait:
        finishUidWait();
        break;
    case ServerSilence:
        abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "服务器应答超时")));
        break;
    case AnswerWait:
        abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "应答超时")));
        break;
    case TimerCount:
        break;
    }
}

void OnlineRelayMachine::abort(const UpdateText &reason)
{
    if (m_aborted)
        return;
    m_aborted = true;
    emitOut(Output::Log, QStringLiteral("在线升级中止: ") + reason.text());
    for (int t = 0; t < TimerCount; ++t)
        disarm(Timer(t));
    m_bootPending = false;
    m_uidWaiting = false;
    m_pendingRequests.clear();
    m_commandQueue.clear();
    m_waitingAnswer = false;
    emitOut(Output::DisconnectServer);
    emitOut(Output::ClosePort);
    m_relayState = RelayIdle;
    error(reason);
    emitText(Output::Aborted, reason);
}

void OnlineRelayMachine::sendBootStartIfDue()
{
    if (!m_bootPending || m_aborted)
        return;
    m_bootPending = false;
    disarm(BootWait);
    if (m_relayState != RelayIdle)
        return;
    emitOut(Output::Log, QStringLiteral("发送启动报文"));
    sendBootStart();
    status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 发送Bootloader启动报文"));
}

// Responses go at once; a command waits until the one before it is answered.
// The relay state follows what was written, not what was queued: a
// response answers the command on the wire.
void OnlineRelayMachine::queueCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data,
                                      RelayState sent, bool again)
{
    QByteArray wire;
    if (!frameToWire(CommandFrameObject(func, tot, idx, data).encode(), wire))
        return;
    if (again)
        m_commandQueue.prepend(Queued{wire, sent});
    else
        m_commandQueue.append(Queued{wire, sent});
    writeNextCommand();
}

void OnlineRelayMachine::writeNextCommand()
{
    if (m_waitingAnswer || m_commandQueue.isEmpty())
        return;
    const Queued next = m_commandQueue.takeFirst();
    emitOut(Output::WriteSerial, QString(), next.wire);
    m_relayState = next.sent;
    m_waitingAnswer = true;
    arm(AnswerWait);
}

void OnlineRelayMachine::sendResponse(quint16 idx, ResponseFrameObject::ResponseStatus status)
{
    QByteArray wire;
    if (frameToWire(ResponseFrameObject(idx, status).encode(), wire))
        emitOut(Output::WriteSerial, QString(), wire);
}

void OnlineRelayMachine::sendBootStart(bool again)
{
    queueCommand(FuncBootStart, 1, 1, {}, BootStartSent, again);
}

void OnlineRelayMachine::sendRequestDelay(bool again)
{
    const char data[2] = {char(RequestDelay >> 8), char(RequestDelay & 0xFF)};
    queueCommand(FuncRequestDelay, 1, 1, QByteArray(data, 2), DelaySent, again);
}

void OnlineRelayMachine::sendUuid(bool again)
{
    queueCommand(FuncUuid, 1, 1, m_uuid, UuidSent, again);
}

void OnlineRelayMachine::sendSignature(bool again)
{
    queueCommand(FuncSignature, 1, 1, m_signature, SignatureSent, again);
}

void OnlineRelayMachine::sendChunk(int index, bool again)
{
    if (index < 1 || index > m_totalChunks)
        return;
    progress(chunkProgress(index, m_totalChunks));
    const qsizetype begin = qsizetype(index - 1) * ChunkSize;
    const qsizetype end = index == m_totalChunks ? m_firmware.size() : qsizetype(index) * ChunkSize;
    if (index == m_totalChunks)
        progress(101);
    queueCommand(FuncChunk, quint16(m_totalChunks), quint16(index), m_firmware.mid(begin, end - begin), ChunkSent,
                 again);
}

void OnlineRelayMachine::processFrame(const QByteArray &wire)
{
    const bool response = wire.at(0) == ResponseFrameObject::Lead;
    emitOut(Output::Frame, QString(), wire, response ? ResponseFrame : CommandFrame);
    QByteArray frame;
    if (!wireToFrame(wire, frame)) {
        if (!response)
            sendResponse(0, ResponseFrameObject::Failure);
        return;
    }
    if (response)
        processResponse(frame);
    else
        processCommand(frame);
}

void OnlineRelayMachine::processResponse(const QByteArray &frame)
{
    ResponseFrameObject object;
    if (!object.decode(frame))
        return;
    Output seen{Output::Response, {}, {}, int(object.m_status)};
    seen.idx = object.m_idx;
    m_out.append(seen);
    // Only a response with a known status answers the outstanding command;
    // anything else leaves it to the deadline.
    if (object.m_status == ResponseFrameObject::Invalid || !m_waitingAnswer)
        return;
    m_waitingAnswer = false;
    disarm(AnswerWait);
    switch (object.m_status) {
    case ResponseFrameObject::Success:
        onSuccess();
        break;
    case ResponseFrameObject::Failure:
        m_relayState = RelayRefused;
        error(portText(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 下位机拒绝报文")));
        break;
    case ResponseFrameObject::Retransmit:
        onRetransmit();
        break;
    case ResponseFrameObject::Invalid:
        break;
    }
    writeNextCommand();
}

void OnlineRelayMachine::onSuccess()
{
    switch (m_relayState) {
    case BootStartSent: m_relayState = BootStartAcked; break;
    case DelaySent: m_relayState = DelayAcked; break;
    case UuidSent: m_relayState = UuidAcked; break;
    case SignatureSent: m_relayState = SignatureAcked; break;
    case ChunkSent:
        m_relayState = ChunkAcked;
        ++m_chunkIndex;
        if (m_chunkIndex <= m_totalChunks) {
            status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 发送固件 %2-%3"),
                   {QString::number(m_chunkIndex), QString::number(m_totalChunks)});
            sendChunk(m_chunkIndex);
        } else if (!m_completed) {
            m_completed = true;
            emitOut(Output::Completed);
        }
        break;
    default:
        break;
    }
}

void OnlineRelayMachine::onRetransmit()
{
    switch (m_relayState) {
    case BootStartSent:
        sendBootStart(true);
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 重发Bootloader启动报文"));
        break;
    case DelaySent:
        sendRequestDelay(true);
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 重新设定下位机请求延迟 %2"), {QString::number(RequestDelay)});
        break;
    case UuidSent:
        sendUuid(true);
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 重新发送UUID"));
        break;
    case SignatureSent:
        sendSignature(true);
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 重新发送签名"));
        break;
    case ChunkSent:
        if (m_chunkIndex <= m_totalChunks) {
            sendChunk(m_chunkIndex, true);
            status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 重新发送固件 %2-%3"),
                   {QString::number(m_chunkIndex), QString::number(m_totalChunks)});
        }
        break;
    default:
        break;
    }
}

void OnlineRelayMachine::processCommand(const QByteArray &frame)
{
    CommandFrameObject command;
    if (!command.decode(frame)) {
        emitOut(Output::Log, QStringLiteral("解析报文失败"));
        sendResponse(0, ResponseFrameObject::Retransmit);
        return;
    }
    if (command.m_func == FuncUid) {
        onUidFrame(command.m_idx, command.m_data);
        return;
    }
    sendResponse(command.m_idx, ResponseFrameObject::Success);
    Output served{Output::Command, command.m_data, {}, 0, command.m_func, command.m_tot, command.m_idx};
    m_out.append(served);
    if (command.m_func == FuncUuidRequest || command.m_func == FuncSignatureRequest
        || command.m_func == FuncFirmwareRequest) {
        if (m_haveAnswer) {
            serveRequest(command.m_func);
        } else if (!m_pendingRequests.contains(command.m_func)) {
            // Served when the server's answer is here.
            m_pendingRequests.append(command.m_func);
            status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 等待服务器应答"));
        }
    }
}

void OnlineRelayMachine::serveRequest(quint8 func)
{
    switch (func) {
    case FuncUuidRequest:
        sendUuid();
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 发送UUID"));
        progress(2);
        break;
    case FuncSignatureRequest:
        sendSignature();
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 发送签名"));
        progress(3);
        break;
    case FuncFirmwareRequest:
        m_chunkIndex = 1;
        status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 发送固件 %2-%3"), {QStringLiteral("1"), QString::number(m_totalChunks)});
        sendChunk(1);
        break;
    default:
        break;
    }
}

void OnlineRelayMachine::serveQueued()
{
    const QList<quint8> pending = m_pendingRequests;
    m_pendingRequests.clear();
    for (const quint8 func : pending)
        serveRequest(func);
}

void OnlineRelayMachine::onUidFrame(quint16 idx, const QByteArray &data)
{
    if (data.size() != UidSize) {
        error(portText(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 收到下位机UID %2, UID长度错误"), {uidText(data)}));
        sendResponse(idx, ResponseFrameObject::Failure);
        m_out.append(Output{Output::Command, data, {}, 0, FuncUid, 1, idx});
        return;
    }
    m_pendingUid = data;
    m_pendingUidIdx = idx;
    if (m_server == Server::Up) {
        acceptUid(idx, data);
        return;
    }
    if (m_uidWaiting)
        return; // a repeated UID replaces the one waiting
    m_uidWaiting = true;
    m_uidWaitSince = m_now;
    arm(UidWait);
    if (m_server == Server::Down) {
        m_server = Server::Connecting;
        emitOut(Output::ConnectServer);
    }
}

void OnlineRelayMachine::finishUidWait()
{
    if (!m_uidWaiting)
        return;
    m_uidWaiting = false;
    disarm(UidWait);
    emitOut(Output::Log, QStringLiteral("等待客户端连接(ms): %1").arg(m_now - m_uidWaitSince));
    if (m_server == Server::Up) {
        acceptUid(m_pendingUidIdx, m_pendingUid);
        return;
    }
    error(portText(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 收到下位机UID %2, 客户端未连接"), {uidText(m_pendingUid)}));
    sendResponse(m_pendingUidIdx, ResponseFrameObject::Failure);
    m_out.append(Output{Output::Command, m_pendingUid, {}, 0, FuncUid, 1, m_pendingUidIdx});
}

void OnlineRelayMachine::acceptUid(quint16 idx, const QByteArray &uid)
{
    status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 收到下位机UID %2"), {uidText(uid)});
    progress(1);
    sendResponse(idx, ResponseFrameObject::Success);
    m_out.append(Output{Output::Command, uid, {}, 0, FuncUid, 1, idx});
    sendRequestDelay();
    status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 设定下位机请求延迟 %2"), {QString::number(RequestDelay)});
    emitOut(Output::SendUid, QString(), uid);
    m_uidSent = true;
    if (!m_haveAnswer)
        arm(ServerSilence);
}

OnlineRelayMachine::Outputs OnlineRelayMachine::serverPacket(qint64 now, const NetPacket &packet)
{
    begin(now);
    if (m_aborted || !m_started || packet.length < 4 || packet.payload.size() < 4)
        return finish();
    const quint32 code = qFromLittleEndian<quint32>(packet.payload.constData());
    if (code == NetPacket::AnswerCode) {
        if (packet.length < AnswerHeadSize || packet.payload.size() < AnswerHeadSize)
            abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "报文错误: 收到错误数据长度: %1"), {QString::number(packet.length)}));
        else
            acceptAnswer(packet.payload);
    } else if (code == NetPacket::ErrorAnswerCode) {
        abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "报文错误: 收到错误应答")));
    } else {
        error(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "报文错误: 收到错误应答码: %1"), {QString::number(code)}));
    }
    return finish();
}

void OnlineRelayMachine::acceptAnswer(const QByteArray &payload)
{
    if (m_haveAnswer)
        return; // the first answer stays: chunks already sent came from it
    const qsizetype imageSize = payload.size() - AnswerHeadSize;
    const qsizetype chunks = (imageSize + ChunkSize - 1) / ChunkSize;
    if (chunks == 0) {
        abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "报文错误: 固件为空")));
        return;
    }
    if (chunks > MaxChunks) {
        abort(said(QT_TRANSLATE_NOOP("OnlineRelayMachine", "固件过大: %1 字节, 超过 %2 块"),
                   {QString::number(imageSize), QString::number(MaxChunks)}));
        return;
    }
    m_uuid = payload.mid(4, UuidSize);
    m_signature = payload.mid(4 + UuidSize, SignatureSize);
    m_firmware = payload.mid(AnswerHeadSize);
    m_chunkIndex = 1;
    m_totalChunks = int(chunks);
    m_haveAnswer = true;
    disarm(ServerSilence);
    emitOut(Output::Log, QStringLiteral("total= %1 , index= %2 , fw size= %3")
                             .arg(m_totalChunks).arg(m_chunkIndex).arg(m_firmware.size()));
    status(QT_TRANSLATE_NOOP("OnlineRelayMachine", "串口 %1 客户端收到服务器应答"));
    serveQueued();
}
