/*
 * Relays a firmware update between a bootloader on a serial port and an upgrade server. Serial
 * bytes pass from handleReadyRead() through the frame cutter to processResponse() or
 * processCommand(), which advance m_relayState and queue the next frames. The run() loop takes
 * frames from m_sendQueue, holds a command back while another awaits its response, and posts the
 * writes to the communicator. m_mutex guards the queue and the answer bookkeeping that run()
 * shares with the other methods. The server's answer supplies UUID, signature and firmware;
 * requests that come before it wait in m_pendingRequests.
 */
#include "QtSerialPortThread.h"

#include "BootloaderFunction.h"
#include "CommandFrameObject.h"
#include "UpdateLog.h"

#include <QMutexLocker>
#include <QtEndian>

using UpdateLog::stamp;

namespace {

constexpr int UidSize = 16;
constexpr int UuidSize = 16;
constexpr int SignatureSize = 64;
// The image starts after 4 + 16 + 64 = 84 bytes of an answer's payload.
constexpr int AnswerHeadSize = 4 + UuidSize + SignatureSize;

constexpr int BootWaitMs = 2000;
constexpr int UidWaitMs = 15000;
constexpr int ServerSilenceMs = 30000;

} // namespace

// The relay object and its timers belong to the thread that creates them; only run() executes on
// the new thread. The slots therefore work on the creating thread's event loop.
QtSerialPortThread::QtSerialPortThread(SerialPortCommunicator *serial, QObject *parent)
    : QThread(parent), m_serial(serial), m_tcpClient(this)
{
    // Registration lets queued connections carry these types between threads.
    qRegisterMetaType<FrameType>();
    qRegisterMetaType<ResponseFrameObject::ResponseStatus>();
    qRegisterMetaType<NetPacket>();
    m_clock.start();
    m_bootTimer.setSingleShot(true);
    m_bootTimer.setInterval(BootWaitMs);
    connect(&m_bootTimer, &QTimer::timeout, this, &QtSerialPortThread::sendBootStartIfDue);
    m_serverSilence.setSingleShot(true);
    m_serverSilence.setInterval(ServerSilenceMs);
    connect(&m_serverSilence, &QTimer::timeout, this,
            [this] { abortRelay(QStringLiteral("服务器应答超时")); });
    m_uidWaitTimer.setSingleShot(true);
    m_uidWaitTimer.setInterval(UidWaitMs);
    connect(&m_uidWaitTimer, &QTimer::timeout, this, &QtSerialPortThread::finishUidWait);
}

QtSerialPortThread::~QtSerialPortThread()
{
    // run() uses the members, so the thread must have ended before they are destroyed; stopRelay()
    // waits for that.
    stopRelay();
}

// Whole percentage held between 3 and 100: chunk 1 of 200 gives 0 and is raised to 3, chunk 150 of
// 200 gives 75. A count of 0 gives 3 instead of a division by zero.
int QtSerialPortThread::chunkProgress(int index, int count)
{
    return count > 0 ? qMax(3, qMin(100, index * 100 / count)) : 3;
}

void QtSerialPortThread::setServer(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

// Fills %1 with the port name. Callers add further values with arg(), which then replaces the
// lowest placeholder left, %2 and so on.
QString QtSerialPortThread::portText(const QString &format) const
{
    return format.arg(m_serial->portName());
}

bool QtSerialPortThread::startRelay()
{
    if (isRunning() || m_stopRequested)
        return false; // a relay serves one update
    if (m_host.isEmpty()) {
        emit serialError(QStringLiteral("错误：未设置升级服务器地址 (device_config.ini [Update] serverAddress)"));
        return false;
    }
    // The connection attempt begins before the port is opened, so the failure path below has to
    // end it again.
    m_tcpClient.connectToServer(m_host, m_port);
    if (m_serial->isOpen())
        m_serial->close();
    // Starting from the current settings keeps the values of the fields that are not set here.
    SerialPortCommunicator::PortSettings settings = m_serial->settings();
    settings.baudRate = 115200;
    settings.dataBits = QSerialPort::Data8;
    settings.parity = QSerialPort::NoParity;
    settings.stopBits = QSerialPort::OneStop;
    settings.flowControl = QSerialPort::NoFlowControl;
    m_serial->applySettings(settings);
    if (!m_serial->open()) {
        emit serialError(QStringLiteral("无法打开串口 %1: %2").arg(m_serial->portName(), m_serial->errorString()));
        m_tcpClient.disconnectFromServer();
        return false;
    }
    // Connecting only after the port has opened means that a failed start leaves no connections
    // behind, and a second attempt cannot double them.
    connectPeers();
    emit serialStatus(portText(QStringLiteral("串口 %1 已打开")));
    start();
    // The boot start goes out once the server connection is up, or after
    // BootWaitMs at the latest; the GUI thread does not wait for it.
    m_bootPending = true;
    m_bootTimer.start();
    return true;
}

void QtSerialPortThread::connectPeers()
{
    connect(m_serial, &SerialPortCommunicator::dataReceived, this, &QtSerialPortThread::handleReadyRead);
    connect(m_serial, &SerialPortCommunicator::errorOccurred, this, &QtSerialPortThread::handleError);
    connect(&m_tcpClient, &TcpClient::packetReceived, this, &QtSerialPortThread::packetReceived);
    connect(&m_tcpClient, &TcpClient::connected, this, &QtSerialPortThread::sendBootStartIfDue);
    // A connection that comes up while a UID is waiting ends the wait early.
    connect(&m_tcpClient, &TcpClient::connected, this, [this] { if (m_uidWaiting) finishUidWait(); });
    connect(&m_tcpClient, &TcpClient::disconnected, this, &QtSerialPortThread::onServerDisconnected);
    connect(&m_tcpClient, &TcpClient::errorOccurred, this, &QtSerialPortThread::onServerError);
    connect(&m_tcpClient, &TcpClient::framingError, this, &QtSerialPortThread::onServerFramingError);
    // Each arrival restarts the 30 second limit, so a large image may take longer than that in
    // all. The check keeps bytes that come outside the wait from starting the timer.
    connect(&m_tcpClient, &TcpClient::bytesArrived, this, [this] {
        if (m_serverSilence.isActive())
            m_serverSilence.start(); // the answer is still coming
    });
}

// Reached from the server's connected signal and from the boot timer; m_bootPending lets only the
// first of them send.
void QtSerialPortThread::sendBootStartIfDue()
{
    if (!m_bootPending || m_aborted)
        return;
    m_bootPending = false;
    m_bootTimer.stop();
    // An accepted UID may already have moved the relay to DelaySent, and a boot start would throw
    // the state back.
    if (m_relayState != RelayIdle)
        return;
    qCDebug(lcUpdate).noquote() << stamp() << "发送启动报文";
    sendBootStart();
    emit serialStatus(portText(QStringLiteral("串口 %1 发送Bootloader启动报文")));
}

// The stop flag is set and the thread woken before wait(), which would otherwise block for as long
// as run() sleeps. The mutex is released before that too, because run() needs it to leave its own
// wait. A second call finds the thread ended and returns from wait() at once.
void QtSerialPortThread::stopRelay()
{
    m_tcpClient.disconnectFromServer();
    {
        QMutexLocker lock(&m_mutex);
        m_stopRequested = true;
        m_condition.wakeAll();
    }
    if (m_serial && m_serial->isOpen())
        m_serial->close();
    wait();
    m_bootTimer.stop();
    m_uidWaitTimer.stop();
    m_serverSilence.stop();
    m_bootPending = false;
    m_uidWaiting = false;
}

// Holds m_mutex except while it hands work out. One pass does one thing: send the first entry that
// may go, sleep until woken, sleep for the rest of the time-out, or report that the time-out has
// passed.
void QtSerialPortThread::run()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stopRequested) {
        // Responses go at once; a command waits until the one before it is answered.
        int next = -1;
        // The earliest permitted entry wins, so a response may overtake a command that is held
        // back, while commands keep their order among themselves.
        for (int i = 0; i < m_sendQueue.size() && next < 0; ++i) {
            if (!m_sendQueue.at(i).expectsResponse || !m_waitingAnswer)
                next = i;
        }
        if (next >= 0) {
            const QueueEntry entry = m_sendQueue.takeAt(next);
            if (entry.expectsResponse) {
                // The time-out counts from here, not from the moment of queueing. The serial
                // number identifies this command, so that a late time-out report can be told from
                // one that still matters.
                m_waitingAnswer = true;
                m_sentAt = m_clock.elapsed();
                ++m_sentSerial;
            }
            // Without the release, a directly connected slot that queues a frame would deadlock on
            // m_mutex.
            lock.unlock();
            postWrite(entry.wire);
            emit dataSent(entry.wire);
            lock.relock();
            continue;
        }
        if (!m_waitingAnswer) {
            // No answer is due, so there is no deadline. wait() gives up the mutex while sleeping,
            // and the loop looks at the queue and the stop flag afresh after waking.
            m_condition.wait(&m_mutex);
            continue;
        }
        // Computed anew after each wake-up, so being woken for other work does not extend the
        // time-out. If a command sent at 1000 may take 3000 and the thread wakes at 2500, 1500
        // remain.
        const qint64 left = m_sentAt + m_answerTimeout - m_clock.elapsed();
        if (left > 0) {
            m_condition.wait(&m_mutex, QDeadlineTimer(left));
            continue;
        }
        // Left set, this would make the next pass report the same command again.
        m_waitingAnswer = false;
        const quint64 serial = m_sentSerial;
        lock.unlock();
        // An abort touches the socket, the timers and the port, so it is posted to the thread the
        // relay lives in. The serial is copied because m_sentSerial may have moved on by then.
        QMetaObject::invokeMethod(this, [this, serial] { onAnswerTimeout(serial); }, Qt::QueuedConnection);
        lock.relock();
    }
    qCDebug(lcUpdate).noquote() << stamp() << "线程退出";
}

void QtSerialPortThread::postWrite(const QByteArray &wire)
{
    SerialPortCommunicator *serial = m_serial;
    // Runs on the communicator's thread; a closed port (stopped or failed
    // update) drops the bytes.
    QMetaObject::invokeMethod(serial, [serial, wire] {
        if (!serial->isOpen())
            return;
        qCDebug(lcUpdateFrames).noquote() << stamp() << "1串口发送数据" << wire;
        serial->write(wire);
        serial->flush();
    }, Qt::QueuedConnection);
}

void QtSerialPortThread::onAnswerTimeout(quint64 serial)
{
    {
        QMutexLocker lock(&m_mutex);
        // A response stores the latest number sent: if command 5 timed out but its response was
        // handled before this call, m_answeredSerial is 5 and the report is ignored.
        if (m_answeredSerial >= serial)
            return; // answered while the report was on its way
    }
    abortRelay(QStringLiteral("应答超时"));
}

// Ends the update but does not wait for the thread, which leaves run() on its own once it sees the
// stop flag. The first reason wins; later calls return at once.
void QtSerialPortThread::abortRelay(const QString &reason)
{
    if (m_aborted)
        return;
    // Set before the teardown, since closing the connection can lead to onServerDisconnected(),
    // which might otherwise abort a second time with another reason.
    m_aborted = true;
    qCWarning(lcUpdate).noquote() << stamp() << "在线升级中止:" << reason;
    m_bootTimer.stop();
    m_uidWaitTimer.stop();
    m_serverSilence.stop();
    m_bootPending = false;
    m_uidWaiting = false;
    m_pendingRequests.clear();
    {
        // Emptying the queue and raising the stop flag under one lock keeps run() from taking
        // another frame in between.
        QMutexLocker lock(&m_mutex);
        m_sendQueue.clear();
        m_waitingAnswer = false;
        m_stopRequested = true;
        m_condition.wakeAll();
    }
    m_tcpClient.disconnectFromServer();
    if (m_serial->isOpen())
        m_serial->close();
    m_relayState = RelayIdle;
    // The signals come last, so a slot that reacts to them finds the relay already shut down.
    emit serialError(reason);
    emit relayAborted(reason);
}

void QtSerialPortThread::enqueue(const QByteArray &wire, bool expectsResponse)
{
    QMutexLocker lock(&m_mutex);
    // Once the relay is stopping, frames are dropped without a report to the caller.
    if (m_stopRequested)
        return;
    m_sendQueue.append(QueueEntry{wire, expectsResponse, m_clock.elapsed()});
    m_condition.wakeAll();
}

// True means that the frame was encoded and passed to enqueue(), not that it has been sent. More
// than 256 data bytes make encode() return an empty frame, which frameToWire() rejects.
bool QtSerialPortThread::queueCommand(quint8 func, quint16 tot, quint16 idx, const QByteArray &data)
{
    QByteArray wire;
    if (!frameToWire(CommandFrameObject(func, tot, idx, data).encode(), wire))
        return false;
    enqueue(wire, true);
    return true;
}

bool QtSerialPortThread::sendResponse(quint16 idx, ResponseFrameObject::ResponseStatus status)
{
    const QByteArray frame = ResponseFrameObject(idx, status).encode();
    qCDebug(lcUpdateFrames).noquote() << stamp() << "idx=" << idx << "status=" << int(status)
                                            << "应答原始数据：" << frame.toHex(' ').toUpper();
    QByteArray wire;
    if (!frameToWire(frame, wire)) {
        qCDebug(lcUpdate).noquote() << stamp() << "应答未发送：" << frame.toHex(' ').toUpper();
        return false;
    }
    qCDebug(lcUpdateFrames).noquote() << stamp() << "发送应答：" << wire;
    // Marked as expecting no response, so it neither waits behind an outstanding command nor
    // starts a time-out.
    enqueue(wire, false);
    return true;
}

bool QtSerialPortThread::sendBootStart()
{
    if (!queueCommand(FuncBootStart, 1, 1, {}))
        return false;
    // The state moves only after successful queueing, because a later success or retransmit
    // response is interpreted by it. The other send methods follow the same rule.
    m_relayState = BootStartSent;
    return true;
}

bool QtSerialPortThread::sendRequestDelay(quint16 delay)
{
    QByteArray data;
    // High byte first: a delay of 300 is sent as 01 2C.
    data.append(char(delay >> 8));
    data.append(char(delay & 0xFF));
    if (!queueCommand(FuncRequestDelay, 1, 1, data))
        return false;
    m_relayState = DelaySent;
    return true;
}

bool QtSerialPortThread::sendUuid(const QByteArray &uuid)
{
    if (!queueCommand(FuncUuid, 1, 1, uuid))
        return false;
    m_relayState = UuidSent;
    return true;
}

bool QtSerialPortThread::sendSignature(const QByteArray &signature)
{
    if (!queueCommand(FuncSignature, 1, 1, signature))
        return false;
    m_relayState = SignatureSent;
    return true;
}

// Queues one chunk, counted from 1; an index outside 1..count is refused before anything is
// reported. Retransmissions pass through here as well and report the same progress again.
bool QtSerialPortThread::sendFirmwareChunk(quint16 count, quint16 index, const QByteArray &image)
{
    if (index < 1 || index > count)
        return false;
    emit progressStatus(chunkProgress(index, count));
    // Chunk k starts at (k - 1) * ChunkSize and the last one runs to the end of the image. If
    // ChunkSize were 256, 600 bytes would be sent as 256, 256 and 88. A chunk must also fit
    // CommandFrameObject::MaxData or it cannot be encoded.
    const qsizetype begin = qsizetype(index - 1) * ChunkSize;
    const qsizetype end = index == count ? image.size() : qsizetype(index) * ChunkSize;
    // 101 lies above the range of chunkProgress() and marks the last chunk being handed over,
    // before the bootloader has acknowledged it.
    if (index == count)
        emit progressStatus(101);
    if (!queueCommand(FuncChunk, count, index, image.mid(begin, end - begin)))
        return false;
    m_relayState = ChunkSent;
    return true;
}

void QtSerialPortThread::handleError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || m_aborted)
        return;
    const QString text = QStringLiteral("串口错误: %1").arg(m_serial->errorString());
    // A lost device has closed the port: the update cannot go on.
    if (m_serial->status() == SerialPortCommunicator::Error) {
        abortRelay(text);
        return;
    }
    // An error that did not put the communicator into its Error state is only reported, and the
    // relay goes on.
    emit serialError(text);
}

void QtSerialPortThread::handleReadyRead(QByteArray data)
{
    if (m_aborted)
        return;
    emit dataReceived(data);
    const QList<QByteArray> frames = m_rxAssembler.feed(data);
    for (const QByteArray &frame : frames) {
        // Handling one frame may abort the relay, so the flag is tested again before the next
        // frame from the same read.
        if (m_aborted)
            return;
        processCompleteFrame(frame);
    }
}

void QtSerialPortThread::processCompleteFrame(const QByteArray &wire)
{
    qCDebug(lcUpdateFrames).noquote() << stamp() << "processCompleteFrame:" << wire;
    // The assembler returns only frames that begin with a lead, so byte 0 exists and tells a
    // response from a command.
    const bool response = wire.at(0) == ResponseFrameObject::Lead;
    emit frameReceived(response ? ResponseFrame : CommandFrame, wire);
    QByteArray frame;
    if (!wireToFrame(wire, frame)) {
        // The index of an undecodable command is unknown, so 0 is sent in its place. A damaged
        // response gets no reply; the time-out of the outstanding command covers it.
        if (!response)
            sendResponse(0, ResponseFrameObject::Failure);
        return;
    }
    qCDebug(lcUpdateFrames).noquote() << stamp() << "raw:" << frame.toHex(' ').toUpper();
    if (response)
        processResponse(frame);
    else
        processCommand(frame);
}

void QtSerialPortThread::processResponse(const QByteArray &frame)
{
    ResponseFrameObject object;
    if (!object.decode(frame))
        return;
    // Only a response with a known status answers the outstanding command;
    // anything else leaves it to the time-out.
    if (object.m_status != ResponseFrameObject::Invalid) {
        // At most one command is outstanding, so the latest number sent is the one answered. This
        // is done before the state handling below, so that a command queued there need not wait.
        QMutexLocker lock(&m_mutex);
        m_waitingAnswer = false;
        m_answeredSerial = m_sentSerial;
        m_condition.wakeAll();
    }
    emit responseFrameReceived(object.m_idx, object.m_status);
    switch (object.m_status) {
    case ResponseFrameObject::Success:
        onResponseSuccess();
        break;
    case ResponseFrameObject::Failure:
        // The success and retransmit handlers have no case for this state, so such responses then
        // change nothing. The relay stays up, and a new request from the bootloader can still move
        // it on.
        m_relayState = RelayRefused;
        emit serialError(portText(QStringLiteral("串口 %1 下位机拒绝报文")));
        break;
    case ResponseFrameObject::Retransmit:
        onResponseRetransmit();
        break;
    case ResponseFrameObject::Invalid:
        break;
    }
}

// Moves the current step from sent to acknowledged. Only a chunk triggers the next frame from
// here, since UUID, signature and the first chunk are sent when the bootloader asks for them.
void QtSerialPortThread::onResponseSuccess()
{
    switch (m_relayState) {
    case BootStartSent: m_relayState = BootStartAcked; break;
    case DelaySent: m_relayState = DelayAcked; break;
    case UuidSent: m_relayState = UuidAcked; break;
    case SignatureSent: m_relayState = SignatureAcked; break;
    case ChunkSent:
        m_relayState = ChunkAcked;
        // After chunk 3 of 3 the index becomes 4, nothing more is sent and the relay rests in
        // ChunkAcked.
        ++m_chunkIndex;
        if (m_chunkIndex <= m_totalChunks) {
            emit serialStatus(portText(QStringLiteral("串口 %1 发送固件 %2-%3")).arg(m_chunkIndex).arg(m_totalChunks));
            sendFirmwareChunk(m_totalChunks, m_chunkIndex, m_firmware);
        }
        break;
    default:
        break;
    }
}

// Repeats the current step from the stored values. The repeat is queued as a new command, so it
// gets its own serial number and a full time-out.
void QtSerialPortThread::onResponseRetransmit()
{
    switch (m_relayState) {
    case BootStartSent:
        sendBootStart();
        emit serialStatus(portText(QStringLiteral("串口 %1 重发Bootloader启动报文")));
        break;
    case DelaySent:
        sendRequestDelay(m_requestDelay);
        emit serialStatus(portText(QStringLiteral("串口 %1 重新设定下位机请求延迟 %2")).arg(m_requestDelay));
        break;
    case UuidSent:
        sendUuid(m_uuid);
        emit serialStatus(portText(QStringLiteral("串口 %1 重新发送UUID")));
        break;
    case SignatureSent:
        sendSignature(m_signature);
        emit serialStatus(portText(QStringLiteral("串口 %1 重新发送签名")));
        break;
    case ChunkSent:
        // m_chunkIndex advances only on success, so it still names the chunk that has to be
        // repeated.
        if (m_chunkIndex <= m_totalChunks) {
            sendFirmwareChunk(m_totalChunks, m_chunkIndex, m_firmware);
            emit serialStatus(portText(QStringLiteral("串口 %1 重新发送固件 %2-%3")).arg(m_chunkIndex).arg(m_totalChunks));
        }
        break;
    default:
        break;
    }
}

void QtSerialPortThread::processCommand(const QByteArray &frame)
{
    CommandFrameObject command;
    if (!command.decode(frame)) {
        qCDebug(lcUpdate).noquote() << stamp() << "解析报文失败";
        // The rejected frame gave no index, so the request to repeat carries 0.
        sendResponse(0, ResponseFrameObject::Retransmit);
        return;
    }
    // A UID is not acknowledged here, because its response depends on whether the server can be
    // reached.
    if (command.m_func == FuncUid) {
        onUidFrame(command.m_idx, command.m_data);
        return;
    }
    // Queued before the requested data, so the bootloader's command is acknowledged ahead of the
    // frame that serves it.
    sendResponse(command.m_idx, ResponseFrameObject::Success);
    emit commandFrameReceived(command.m_func, command.m_tot, command.m_idx, command.m_data);
    if (command.m_func == FuncUuidRequest || command.m_func == FuncSignatureRequest
        || command.m_func == FuncFirmwareRequest) {
        if (m_haveAnswer) {
            serveRequest(command.m_func);
        } else if (!m_pendingRequests.contains(command.m_func)) {
            // Served when the server's answer is here.
            m_pendingRequests.append(command.m_func);
            emit serialStatus(portText(QStringLiteral("串口 %1 等待服务器应答")));
        }
    }
}

void QtSerialPortThread::serveRequest(quint8 func)
{
    switch (func) {
    case FuncUuidRequest:
        sendUuid(m_uuid);
        emit serialStatus(portText(QStringLiteral("串口 %1 发送UUID")));
        emit progressStatus(2);
        break;
    case FuncSignatureRequest:
        sendSignature(m_signature);
        emit serialStatus(portText(QStringLiteral("串口 %1 发送签名")));
        emit progressStatus(3);
        break;
    case FuncFirmwareRequest:
        // A firmware request begins at chunk 1 again, even when a transfer was already under way.
        m_chunkIndex = 1;
        emit serialStatus(portText(QStringLiteral("串口 %1 发送固件 %2-%3")).arg(1).arg(m_totalChunks));
        sendFirmwareChunk(m_totalChunks, 1, m_firmware);
        break;
    default:
        break;
    }
}

void QtSerialPortThread::servePendingRequests()
{
    // Copying and clearing first means that the loop walks a list which serving a request cannot
    // change. Requests are served in the order they arrived.
    const QList<quint8> pending = m_pendingRequests;
    m_pendingRequests.clear();
    for (const quint8 func : pending)
        serveRequest(func);
}

void QtSerialPortThread::onUidFrame(quint16 idx, const QByteArray &data)
{
    const QString uidText = QString::fromUtf8(data);
    // A UID of the wrong length is refused before it is stored, so it cannot replace one that is
    // already waiting.
    if (data.size() != UidSize) {
        emit serialError(portText(QStringLiteral("串口 %1 收到下位机UID %2, UID长度错误")).arg(uidText));
        sendResponse(idx, ResponseFrameObject::Failure);
        emit commandFrameReceived(FuncUid, 1, idx, data);
        return;
    }
    m_pendingUid = data;
    m_pendingUidIdx = idx;
    if (m_tcpClient.isConnected()) {
        acceptUid(idx, data);
        return;
    }
    if (m_uidWaiting)
        return; // a repeated UID replaces the one waiting
    // Wait for the server connection without blocking: the socket connects
    // on this thread's event loop; a failed attempt is retried once now.
    m_uidWaiting = true;
    m_uidWaitClock.start();
    m_uidWaitTimer.start();
    // An attempt still in progress is left alone; only a connection that is down is started again.
    if (m_tcpClient.isDisconnected())
        m_tcpClient.connectToServer(m_host, m_port);
}

// Ends the wait on whichever comes first: the connection, a failed attempt or the 15 second timer.
// Clearing m_uidWaiting makes the later triggers return at once.
void QtSerialPortThread::finishUidWait()
{
    if (!m_uidWaiting)
        return;
    m_uidWaiting = false;
    m_uidWaitTimer.stop();
    qCDebug(lcUpdate).noquote() << stamp() << "等待客户端连接(ms):" << m_uidWaitClock.elapsed();
    if (m_tcpClient.isConnected()) {
        acceptUid(m_pendingUidIdx, m_pendingUid);
        return;
    }
    emit serialError(portText(QStringLiteral("串口 %1 收到下位机UID %2, 客户端未连接")).arg(QString::fromUtf8(m_pendingUid)));
    // The refusal uses the stored index, which belongs to the latest UID received during the wait.
    sendResponse(m_pendingUidIdx, ResponseFrameObject::Failure);
    emit commandFrameReceived(FuncUid, 1, m_pendingUidIdx, m_pendingUid);
}

void QtSerialPortThread::acceptUid(quint16 idx, const QByteArray &uid)
{
    emit serialStatus(portText(QStringLiteral("串口 %1 收到下位机UID %2")).arg(QString::fromUtf8(uid)));
    emit progressStatus(1);
    // The response is queued before the delay command so that the UID frame is acknowledged first.
    sendResponse(idx, ResponseFrameObject::Success);
    emit commandFrameReceived(FuncUid, 1, idx, uid);
    m_uid = uid;
    sendRequestDelay(m_requestDelay);
    emit serialStatus(portText(QStringLiteral("串口 %1 设定下位机请求延迟 %2")).arg(m_requestDelay));
    if (m_tcpClient.sendUid(m_uid)) {
        // From here until the answer is complete, a lost connection or a framing error aborts the
        // update.
        m_uidSent = true;
        // A UID repeated after the answer has arrived must not start the timer, or the silence
        // limit could abort a transfer that no longer needs the server.
        if (!m_haveAnswer)
            m_serverSilence.start();
    }
    else
        abortRelay(portText(QStringLiteral("串口 %1 无法向服务器发送UID")));
}

void QtSerialPortThread::onServerError()
{
    // A connection attempt made for a waiting UID has failed.
    if (m_uidWaiting && m_tcpClient.isDisconnected())
        finishUidWait();
}

void QtSerialPortThread::onServerDisconnected()
{
    // Before the UID is sent a lost connection can still be renewed by onUidFrame(), and after the
    // answer the server is no longer needed, so only the time between is fatal.
    if (m_uidSent && !m_haveAnswer)
        abortRelay(QStringLiteral("服务器连接中断，未收到完整应答"));
}

void QtSerialPortThread::onServerFramingError(const QString &error)
{
    if (m_uidSent && !m_haveAnswer)
        abortRelay(QStringLiteral("报文错误: %1").arg(error));
}

void QtSerialPortThread::packetReceived(NetPacket packet)
{
    // The message code takes four bytes, so a shorter payload is ignored.
    if (m_aborted || packet.length < 4 || packet.payload.size() < 4)
        return;
    const quint32 code = qFromLittleEndian<quint32>(packet.payload.constData());
    if (code == NetPacket::AnswerCode) {
        // A payload of exactly 84 bytes passes this test and is then refused by
        // acceptServerAnswer() for its empty image.
        if (packet.length < AnswerHeadSize || packet.payload.size() < AnswerHeadSize) {
            abortRelay(QStringLiteral("报文错误: 收到错误数据长度: %1").arg(packet.length));
            return;
        }
        if (acceptServerAnswer(packet.payload))
            servePendingRequests();
    } else if (code == NetPacket::ErrorAnswerCode) {
        abortRelay(QStringLiteral("报文错误: 收到错误应答"));
    } else {
        // An unknown code is only reported, and the wait for a proper answer continues.
        emit serialError(QStringLiteral("报文错误: 收到错误应答码: %1").arg(code));
    }
}

bool QtSerialPortThread::acceptServerAnswer(const QByteArray &payload)
{
    const QByteArray image = payload.mid(AnswerHeadSize);
    // Rounds up so that a partial last chunk counts. With a ChunkSize of 256, 600 bytes give 855 /
    // 256 = 3 and 512 bytes give 767 / 256 = 2, while an empty image gives 0.
    const qsizetype chunks = (image.size() + ChunkSize - 1) / ChunkSize;
    if (chunks == 0) {
        abortRelay(QStringLiteral("报文错误: 固件为空"));
        return false;
    }
    if (chunks > MaxChunks) {
        abortRelay(QStringLiteral("固件过大: %1 字节, 超过 %2 块").arg(image.size()).arg(MaxChunks));
        return false;
    }
    // The members are assigned only after both checks, so a refused answer leaves the stored UUID,
    // signature and firmware unchanged.
    m_uuid = payload.mid(4, UuidSize);
    m_signature = payload.mid(4 + UuidSize, SignatureSize);
    m_firmware = image;
    m_chunkIndex = 1;
    // The count travels in a 16-bit frame field, so the limit must be tested before this
    // narrowing.
    m_totalChunks = quint16(chunks);
    // From now on requests are served directly; the caller then works off those that were waiting.
    m_haveAnswer = true;
    m_serverSilence.stop();
    qCDebug(lcUpdate).noquote() << stamp() << "total=" << m_totalChunks << ", index=" << m_chunkIndex
                                      << ", fw size=" << m_firmware.size();
    emit serialStatus(portText(QStringLiteral("串口 %1 客户端收到服务器应答")));
    return true;
}
