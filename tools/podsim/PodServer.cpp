/*
 * Connects a PodSimulator to TCP clients and a serial port and supplies it with real time.
 * Incoming bytes go through receive, which brings the simulation up to date, passes the bytes on
 * with the sender's own pending buffer and returns replies through a callback for that sender. One
 * timer broadcasts telemetry, and a second, running only while partial frames wait, flushes those
 * that have gone stale. Both timers and the readers share advanceClock, so simulated time follows
 * a single clock.
 */
#include "PodServer.h"

#include "PodSimulator.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A partial frame left this long without more bytes is given up, so that a
// stray sync byte cannot hold back the commands that follow it.
constexpr qint64 StaleMs = 500;

} // namespace

PodServer::PodServer(PodSimulator *simulator, QObject *parent)
    : QObject(parent)
    , m_simulator(simulator)
{
    // Started before anything can call advanceClock, whose m_lastAdvance of 0 stands for this
    // moment.
    m_clock.start();
    m_telemetryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_telemetryTimer, &QTimer::timeout, this, &PodServer::handleTelemetryTick);
    connect(m_simulator, &PodSimulator::telemetryRateChanged, this, &PodServer::restartTelemetry);
    // Checking at half the limit, every 250 ms, means a partial frame is given up roughly 500 to
    // 750 ms after its last byte.
    m_staleTimer.setInterval(int(StaleMs / 2));
    connect(&m_staleTimer, &QTimer::timeout, this, &PodServer::handleStaleCheck);
    restartTelemetry();
}

PodServer::~PodServer()
{
    // Signals are cut before abort(), which would otherwise emit disconnected and have
    // handleClientDisconnected remove entries from m_clients during this loop.
    for (auto it = m_clients.keyBegin(); it != m_clients.keyEnd(); ++it) {
        (*it)->disconnect(this);
        (*it)->abort();
    }
}

bool PodServer::listenTcp(const QHostAddress &address, quint16 port)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &PodServer::handleNewConnection);
    }
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 PodServer::tcpPort() const
{
    // After listening on port 0 this gives the port the system picked.
    return m_server ? m_server->serverPort() : 0;
}

bool PodServer::openSerial(const QString &path, int baudRate)
{
    // The port object is made once and reused, so a second call does not connect the handlers
    // twice.
    if (!m_serial) {
        m_serial = new QSerialPort(this);
        connect(m_serial, &QSerialPort::readyRead, this, &PodServer::handleSerialReadyRead);
        connect(m_serial, &QSerialPort::errorOccurred, this, &PodServer::handleSerialError);
    }
    m_serial->setPortName(path);
    m_serial->setBaudRate(baudRate);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial->open(QIODevice::ReadWrite)) {
        m_error = m_serial->errorString();
        return false;
    }
    return true;
}

void PodServer::handleNewConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Turns off Nagle's algorithm, so that small frames are not held back to be merged.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_clients.insert(socket, Channel());
        const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        // The peer text is stored on the socket because peerAddress() is no longer available once
        // it has disconnected.
        socket->setObjectName(peer);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleClientReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { handleClientDisconnected(socket); });
        emit logLine(QStringLiteral("client connected: %1 (%2 connected)").arg(peer).arg(m_clients.size()));
    }
}

void PodServer::handleClientReadyRead(QTcpSocket *socket)
{
    auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    // receive works on a reference into m_clients, so nothing called from here, including slots on
    // frameSent, may add or remove clients.
    receive(*it, socket->readAll(), [this, socket](const QByteArray &frame) {
        socket->write(frame);
        emit frameSent(socket->objectName(), frame);
    });
}

void PodServer::handleClientDisconnected(QTcpSocket *socket)
{
    if (m_clients.remove(socket) == 0)
        return;
    emit logLine(QStringLiteral("client disconnected: %1 (%2 connected)").arg(socket->objectName()).arg(m_clients.size()));
    // Deletion is deferred because this runs inside a signal of the same socket.
    socket->deleteLater();
}

void PodServer::handleSerialReadyRead()
{
    receive(m_serialChannel, m_serial->readAll(), [this](const QByteArray &frame) { writeSerial(frame); });
}

void PodServer::handleSerialError()
{
    const QSerialPort::SerialPortError error = m_serial->error();
    if (error == QSerialPort::NoError)
        return;
    // The text is read before clearError() resets it.
    const QString text = m_serial->errorString();
    m_serial->clearError();
    // A pty whose other side is gone keeps reporting read errors on every
    // poll; a read error is therefore taken as a lost line, like a
    // resource error, and the port is closed instead of spinning.
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::DeviceNotFoundError || error == QSerialPort::PermissionError;
    if (!lost) {
        emit problem(QStringLiteral("serial error on %1: %2").arg(m_serial->portName(), text));
        return;
    }
    // A port that is not open has nothing to lose: this covers repeated errors after the close
    // below and a failed open, which openSerial reports by its return value.
    if (!m_serial->isOpen())
        return;
    m_serial->close();
    // Half a frame from the lost line must not be joined to bytes from a later opening.
    m_serialChannel.pending.clear();
    emit problem(QStringLiteral("serial line %1 lost (%2), closed").arg(m_serial->portName(), text));
}

void PodServer::receive(Channel &channel, const QByteArray &data, const std::function<void(const QByteArray &)> &reply)
{
    if (data.isEmpty())
        return;
    // Time is advanced before the bytes are handled, so the interval up to now is simulated with
    // the old speeds and the new command counts only from here on.
    advanceClock();
    channel.lastReceived = m_clock.elapsed();
    const QList<QByteArray> replies = m_simulator->handleBytes(channel.pending, data);
    for (const QByteArray &frame : replies)
        reply(frame);
    if (!channel.pending.isEmpty() && !m_staleTimer.isActive())
        m_staleTimer.start();
}

void PodServer::handleStaleCheck()
{
    // Flushing empties a stale buffer, so only buffers still under the limit set waiting; without
    // one the timer stops until receive starts it again.
    const qint64 now = m_clock.elapsed();
    bool waiting = false;
    auto check = [&](Channel &channel, const std::function<void(const QByteArray &)> &reply) {
        if (channel.pending.isEmpty())
            return;
        if (now - channel.lastReceived < StaleMs) {
            waiting = true;
            return;
        }
        advanceClock();
        for (const QByteArray &frame : m_simulator->flushPending(channel.pending))
            reply(frame);
    };
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        QTcpSocket *socket = it.key();
        check(it.value(), [this, socket](const QByteArray &frame) {
            socket->write(frame);
            emit frameSent(socket->objectName(), frame);
        });
    }
    check(m_serialChannel, [this](const QByteArray &frame) { writeSerial(frame); });
    if (!waiting)
        m_staleTimer.stop();
}

void PodServer::handleTelemetryTick()
{
    // The state must be current before the frame is built, as telemetryFrame() does not move time
    // itself. The one frame is then shared by the receivers.
    advanceClock();
    const QByteArray frame = m_simulator->telemetryFrame();
    for (auto it = m_clients.keyBegin(); it != m_clients.keyEnd(); ++it) {
        if ((*it)->state() != QAbstractSocket::ConnectedState)
            continue;
        (*it)->write(frame);
        emit frameSent((*it)->objectName(), frame);
    }
    writeSerial(frame);
}

void PodServer::writeSerial(const QByteArray &frame)
{
    if (!m_serial || !m_serial->isOpen())
        return;
    m_serial->write(frame);
    emit frameSent(m_serial->portName(), frame);
}

void PodServer::restartTelemetry()
{
    // Integer milliseconds: 3 per second gives 333 ms. The division relies on setTelemetryRate
    // keeping the rate at 1 or more; start() also replaces a running interval.
    m_telemetryTimer.start(1000 / m_simulator->telemetryRate());
}

void PodServer::advanceClock()
{
    // Passes on only the time since the last call, so no interval is simulated twice however many
    // events call this.
    const qint64 now = m_clock.elapsed();
    m_simulator->advance((now - m_lastAdvance) / 1000.0);
    m_lastAdvance = now;
}
