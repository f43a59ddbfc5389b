#include "SerialPortCommunicator.h"

#include "UpdateLog.h"
#include "SerialHangUp.h"

#include <QMutexLocker>

using UpdateLog::stamp;

SerialPortCommunicator::SerialPortCommunicator(const QString &portName, QObject *parent)
    : QObject(parent), m_serialPort(new QSerialPort(this)), m_portName(portName)
{
    // Queued connections need these types registered to carry them across threads.
    qRegisterMetaType<SerialPortCommunicator::SerialStatus>();
    qRegisterMetaType<SerialPortCommunicator::Statistics>();
    m_serialPort->setPortName(portName);
    qCDebug(lcUpdate).noquote() << stamp() << "设定串口：" << portName;

    applySettings(m_settings);
    connect(m_serialPort, &QSerialPort::readyRead, this, &SerialPortCommunicator::onReadyRead);
    connect(m_serialPort, &QSerialPort::bytesWritten, this, &SerialPortCommunicator::onBytesWritten);
    // Port errors go through onErrorOccurred, which recognises a lost
    // device before passing the error on.
    connect(m_serialPort, &QSerialPort::errorOccurred, this, &SerialPortCommunicator::onErrorOccurred);
    m_stats.openTime = QDateTime::currentDateTime();
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SerialPortCommunicator::onReconnectTimeout);

    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (info.portName() != portName)
            continue;
        qCDebug(lcUpdate).noquote() << stamp() << "got serial info pid,vid:"
                                          << "0x" + QString::number(info.productIdentifier(), 16).toUpper()
                                          << "0x" + QString::number(info.vendorIdentifier(), 16).toUpper();
        m_portInfo = info;
        break;
    }
}

SerialPortCommunicator::~SerialPortCommunicator()
{
    m_reconnectTimer->stop();
    // Cuts the port's signals first, because close() can still emit while this object is being
    // destroyed.
    m_serialPort->disconnect(this);
    if (m_serialPort->isOpen())
        m_serialPort->close();
    delete m_serialPort;
    delete m_reconnectTimer;
}

void SerialPortCommunicator::applyToPort(const PortSettings &settings)
{
    m_serialPort->setBaudRate(settings.baudRate, QSerialPort::AllDirections);
    m_serialPort->setDataBits(QSerialPort::DataBits(settings.dataBits));
    m_serialPort->setParity(QSerialPort::Parity(settings.parity));
    m_serialPort->setStopBits(QSerialPort::StopBits(settings.stopBits));
    m_serialPort->setFlowControl(QSerialPort::FlowControl(settings.flowControl));
}

// The lock covers only the stored copy. The port calls come after it, because an error they raise
// runs onErrorOccurred(), which locks m_mutex itself, and QMutex is not recursive.
void SerialPortCommunicator::applySettings(const PortSettings &settings)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings = settings;
        m_autoReopen = settings.autoReopen;
    }
    applyToPort(settings);
}

// The settings are stored and applied before the status is checked, so a call on a connected port
// changes its line settings and still returns false.
bool SerialPortCommunicator::open(const PortSettings &settings)
{
    applySettings(settings);
    {
        QMutexLocker lock(&m_mutex);
        if (m_status == Connected || m_status == Connecting) {
            qCWarning(lcUpdate).noquote() << stamp() << "Serial port" << m_portName << "is already open or connecting";
            return false;
        }
        // Set before the port is touched: it turns away a nested open() and makes
        // onErrorOccurred() ignore the error signal of a failing open, which is reported below
        // instead.
        m_status = Connecting;
        m_lostText.clear();
    }
    if (m_serialPort->open(QIODevice::ReadWrite)) {
        m_serialPort->setReadBufferSize(settings.readBufferSize);
        {
            QMutexLocker lock(&m_mutex);
            m_status = Connected;
            m_stats.openTime = QDateTime::currentDateTime();
        }
        emit opened(m_portName);
        emit statusChanged(Connected);
        qCDebug(lcUpdate).noquote() << stamp() << "Serial port" << m_portName << "opened successfully";
        return true;
    }
    const QString text = m_serialPort->errorString();
    setStatus(Error);
    emit connectionError(m_portName, text);
    emit statusChanged(Error);
    qCWarning(lcUpdate).noquote() << stamp() << "Failed to open serial port" << m_portName << ":" << text;
    scheduleReopen();
    return false;
}

bool SerialPortCommunicator::open()
{
    return open(settings());
}

void SerialPortCommunicator::close()
{
    if (status() != Connected)
        return;
    m_serialPort->close();
    setStatus(Disconnected);
    emit closed(m_portName);
    emit statusChanged(Disconnected);
    m_reconnectTimer->stop();
    qCDebug(lcUpdate).noquote() << stamp() << "Serial port" << m_portName << "closed";
}

// close() does nothing unless connected, so this also opens a port that is down. The settings are
// read when the timer fires, so changes made within the 100 ms count.
void SerialPortCommunicator::restart()
{
    close();
    QTimer::singleShot(100, this, [this] { open(settings()); });
}

bool SerialPortCommunicator::isOpen() const
{
    return m_serialPort->isOpen();
}

// A positive result means bytes accepted into Qt's buffer, not yet sent; the totals grow later in
// onBytesWritten().
qint64 SerialPortCommunicator::write(const QByteArray &data)
{
    if (status() != Connected)
        return -1;
    return m_serialPort->write(data);
}

SerialPortCommunicator::PortSettings SerialPortCommunicator::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

// The reason of a loss takes precedence over the port's own text until an open() attempt clears
// it.
QString SerialPortCommunicator::errorString() const
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_lostText.isEmpty())
            return m_lostText;
    }
    return m_serialPort->errorString();
}

SerialPortCommunicator::SerialStatus SerialPortCommunicator::status() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

SerialPortCommunicator::Statistics SerialPortCommunicator::statistics() const
{
    QMutexLocker lock(&m_mutex);
    return m_stats;
}

// Takes m_mutex itself, so it must not be called with the lock held.
void SerialPortCommunicator::setStatus(SerialStatus status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

// Stopping first leaves at most one attempt pending. A failed attempt comes back here through
// open(), so with autoReopen set and the default interval a missing device is tried about every
// 3000 ms.
void SerialPortCommunicator::scheduleReopen()
{
    m_reconnectTimer->stop();
    const PortSettings current = settings();
    if (!current.autoReopen || current.reopenInterval < 1)
        return;
    m_reconnectTimer->start(current.reopenInterval);
}

void SerialPortCommunicator::onReconnectTimeout()
{
    qCDebug(lcUpdate).noquote() << stamp() << "Attempting to reconnect serial port:" << m_portName;
    open(settings());
}

void SerialPortCommunicator::clearBuffers()
{
    m_serialPort->clear(QSerialPort::AllDirections);
}

void SerialPortCommunicator::flush()
{
    m_serialPort->flush();
}

void SerialPortCommunicator::sendBreak(int durationMs)
{
    if (!m_serialPort->isOpen())
        return;
    // The break ends by a timer: the caller's thread does not sleep.
    m_serialPort->setBreakEnabled(true);
    // A negative duration becomes 0, which ends the break at the next turn of the event loop. The
    // port may have been closed in the meantime, hence the second check.
    QTimer::singleShot(qMax(0, durationMs), this, [this] {
        if (m_serialPort->isOpen())
            m_serialPort->setBreakEnabled(false);
    });
}

void SerialPortCommunicator::sendBreak()
{
    sendBreak(250);
}

void SerialPortCommunicator::handleError(QSerialPort::SerialPortError error)
{
    emit errorOccurred(error);
}

void SerialPortCommunicator::onReadyRead()
{
    if (m_serialPort->bytesAvailable() <= 0)
        return;
    emit readyRead();
    // A slot of readyRead may call clearBuffers() or close() and leave nothing to read, so the
    // result is tested again.
    const QByteArray data = m_serialPort->readAll();
    if (data.isEmpty())
        return;
    Statistics stats;
    {
        QMutexLocker lock(&m_mutex);
        m_stats.bytesReceived += data.size();
        m_stats.receiveCount += 1;
        m_stats.lastReceiveTime = QDateTime::currentDateTime();
        // The snapshot is taken under the lock and emitted after it, so a slot can call
        // statistics() without a deadlock.
        stats = m_stats;
    }
    emit statisticsUpdated(stats);
    emit dataReceived(data);
}

// Written bytes are counted when the port reports them on the line side.
void SerialPortCommunicator::onBytesWritten(qlonglong bytes)
{
    if (bytes <= 0)
        return;
    Statistics stats;
    {
        QMutexLocker lock(&m_mutex);
        m_stats.bytesWritten += bytes;
        m_stats.writeCount += 1;
        m_stats.lastWriteTime = QDateTime::currentDateTime();
        stats = m_stats;
    }
    emit statisticsUpdated(stats);
    emit dataWritten(bytes);
}

void SerialPortCommunicator::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    const SerialStatus current = status();
    // open() reports its own failure; errors of a closed port are not news.
    if (current == Connecting || !m_serialPort->isOpen())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stats.errorCount += 1;
    }
    const QString text = m_serialPort->errorString();
    qCWarning(lcUpdate).noquote() << stamp() << "Serial port error:" << m_portName << "-" << text;
    const bool hungUp = error == QSerialPort::ReadError && SerialHangUp::isHungUp(*m_serialPort);
    if (hungUp || error == QSerialPort::DeviceNotFoundError || error == QSerialPort::PermissionError
        || error == QSerialPort::ResourceError) {
        // A hang-up leaves errno untouched, so the port's text is stale.
        handlePortLost(hungUp ? tr("设备已断开") : text);
    }
    handleError(error);
}

void SerialPortCommunicator::handlePortLost(const QString &text)
{
    // Closing first makes onErrorOccurred() drop further errors of the dead device, so one loss
    // gives one report.
    m_serialPort->close();
    {
        QMutexLocker lock(&m_mutex);
        m_status = Error;
        m_lostText = text;
    }
    qCWarning(lcUpdate).noquote() << stamp() << "Serial port" << m_portName << "lost:" << text;
    emit connectionError(m_portName, text);
    emit statusChanged(Error);
    scheduleReopen();
}
