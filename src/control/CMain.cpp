#include "CMain.h"

#include "PodFrames.h"
#include "PodReplies.h"
#include "SerialCommunication.h"
#include "TCPCommunication.h"

#include <QDateTime>
#include <QDebug>
#include <QSerialPortInfo>
#include <QTimer>

namespace {

QString spacedHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Doubles decoded from the pod count as changed by Qt's fuzzy comparison.
bool same(double a, double b)
{
    return qFuzzyCompare(a, b);
}

} // namespace

CMain::CMain(QObject *parent) : QObject(parent)
{
    m_communication = createLink(Serial);
    // ---- Firmware update set-up (update timer and port handlers) goes here.
}

CMain::~CMain()
{
    if (m_communication) {
        QObject::disconnect(m_communication, nullptr, this, nullptr);
        if (m_communication->isConnected())
            m_communication->disconnectDevice();
        delete m_communication;
        m_communication = nullptr;
    }
    // ---- Firmware update tear-down (stop and delete the online relay,
    // ---- then its communicator) goes here.
}

// ---------------------------------------------------------------- links

QString CMain::typeName(ConnectionType type)
{
    return type == TCP ? QStringLiteral("TCP") : QStringLiteral("Serial");
}

ICommunication *CMain::createLink(ConnectionType type)
{
    ICommunication *link = nullptr;
    if (type == TCP)
        link = new TCPCommunication(this);
    else
        link = new SerialCommunication(this);
    connect(link, &ICommunication::dataReceived, this, &CMain::handleDataReceived);
    connect(link, &ICommunication::errorOccurred, this, &CMain::handleCommunicationError);
    connect(link, &ICommunication::connectionChanged, this,
            &CMain::handleCommunicationConnectionChanged);
    // Half a reply from the previous link must not be joined to the next one's bytes.
    m_replies.clear();
    return link;
}

bool CMain::isConnected() const
{
    return m_communication && m_communication->isConnected();
}

QString CMain::connectionType() const
{
    return typeName(m_connectionType);
}

void CMain::setConnectionType(const QString &type)
{
    const QString previous = connectionType();
    ConnectionType next;
    if (type == QLatin1String("Serial"))
        next = Serial;
    else if (type == QLatin1String("TCP"))
        next = TCP;
    else
        return;

    m_connectionType = next;
    const QString name = typeName(next);
    if (name == previous)
        return;
    emit connectionTypeChanged(name);

    if (m_communication) {
        m_communication->disconnectDevice();
        delete m_communication;
        m_communication = nullptr;
    }
    m_communication = createLink(next);
    qDebug().noquote() << QStringLiteral("切换到") + name + QStringLiteral("模式");
}

bool CMain::connectSerial(const QString &portName, int baudRate)
{
    setConnectionType(QStringLiteral("Serial"));
    if (!qobject_cast<SerialCommunication *>(m_communication)) {
        emit sbusDataError(QStringLiteral("不是串口模式"));
        return false;
    }
    const bool ok = m_communication->connectDevice(portName, baudRate);
    if (ok) {
        m_isConnected = true;
        emit connectionChanged(true);
    }
    return ok;
}

bool CMain::connectSerial(const QString &portName)
{
    return connectSerial(portName, 115200);
}

bool CMain::connectTCP(const QString &address, int port)
{
    setConnectionType(QStringLiteral("TCP"));
    if (!qobject_cast<TCPCommunication *>(m_communication)) {
        emit sbusDataError(QStringLiteral("不是TCP模式"));
        return false;
    }
    const bool ok = m_communication->connectDevice(address, port);
    if (ok) {
        m_isConnected = true;
        emit connectionChanged(true);
    }
    return ok;
}

void CMain::disconnect()
{
    qDebug() << "CMain::disconnect called";
    if (m_isDisconnecting) {
        qDebug() << "Already disconnecting, skip";
        return;
    }
    m_isDisconnecting = true;
    if (m_communication && m_communication->isConnected())
        m_communication->disconnectDevice();
    QTimer::singleShot(100, this, [this]() { m_isDisconnecting = false; });
}

QVariantList CMain::getAvailablePorts() const
{
    QVariantList ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(info.portName());
    return ports;
}

void CMain::resetConnection()
{
    qDebug().noquote() << QStringLiteral("=== 重置连接 ===");
    if (m_communication) {
        ICommunication *old = m_communication;
        old->disconnectDevice();
        m_communication = createLink(m_connectionType);
        // The old link may be inside one of its own handlers; let it finish first.
        QObject::disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    m_isConnected = false;
    emit connectionChanged(false);
    qDebug().noquote() << QStringLiteral("连接重置完成");
}

void CMain::handleCommunicationConnectionChanged(bool connected)
{
    qDebug().noquote() << "CMain::handleCommunicationConnectionChanged - connected:" << connected
                       << "current m_isConnected:" << m_isConnected;
    if (m_isConnected == connected) {
        qDebug().noquote() << QStringLiteral("状态相同，忽略重复信号");
        return;
    }
    m_isConnected = connected;
    emit connectionChanged(connected);
    if (connected)
        return;

    qDebug().noquote() << QStringLiteral("连接已断开（CMain）");
    m_replies.clear();
    m_kvnIPAddress.clear();
    m_kvnGateWay.clear();
    m_kvnBitRateIndex = -1;
    m_kvnResolutionIndex = -1;
    m_kvnEncodeTypeIndex = -1;
    emit kvnIPAddressChanged();
    m_versionno.clear();
    emit versionChanged();
}

void CMain::handleCommunicationError(const QString &error)
{
    qDebug().noquote() << QStringLiteral("通信错误:") << error;
    emit sbusDataError(error);
    setMessage(error);
}

// ------------------------------------------------------------- messages

void CMain::setMessage(const QString &text)
{
    if (text.isEmpty() || text == m_message)
        return;
    m_message = text;
    emit messageChanged(m_message);
}

void CMain::onShowMessage(const QString &message)
{
    qDebug().noquote() << QStringLiteral("显示:") << message;
    setMessage(message);
}

void CMain::updateProgress(int percent)
{
    if (percent == m_upgradeProgress)
        return;
    m_upgradeProgress = percent;
    emit upgradeProgressChanged(percent);
}

// ------------------------------------------------- interface properties

void CMain::setIsEE0A(bool value)
{
    m_isEE0A = value;
    emit isEE0AChanged();
}

void CMain::setIsTracking(bool value)
{
    m_isTracking = value;
    emit isTrackingChanged();
}

void CMain::setIsManualFocus(bool value)
{
    m_isManualFocus = value;
    emit isManualFocusChanged();
}

void CMain::setMoveSpeed(int value)
{
    if (value == m_moveSpeed)
        return;
    m_moveSpeed = value;
    emit moveSpeedChanged();
}

void CMain::setLanguageIndex(int value)
{
    if (value == m_languageIndex)
        return;
    m_languageIndex = value;
    emit languageIndexChanged();
}

// ------------------------------------------------------------ send step

void CMain::sendFrame(const QByteArray &frame)
{
    if (m_communication && m_communication->isConnected()) {
        m_communication->sendData(frame);
        return;
    }
    emit sbusDataError(QStringLiteral("未连接，无法发送数据"));
}

void CMain::sendShort(quint8 command, quint8 function, int data1, int data2)
{
    sendFrame(PodFrames::shortFrame(command, function, data1, data2));
}

// ------------------------------------------------------ command catalogue

void CMain::stopMove() { sendShort(0x00, 0x00); }
void CMain::moveUp(int speed) { sendShort(0x00, 0x08, 0, speed); }
void CMain::moveDown(int speed) { sendShort(0x00, 0x10, 0, speed); }
void CMain::moveLeft(int speed) { sendShort(0x00, 0x04, speed, 0); }
void CMain::moveRight(int speed) { sendShort(0x00, 0x02, speed, 0); }
void CMain::moveLeftUp(int xspeed, int yspeed) { sendShort(0x00, 0x0C, xspeed, yspeed); }
void CMain::moveLeftDown(int xspeed, int yspeed) { sendShort(0x00, 0x14, xspeed, yspeed); }
void CMain::moveRightUp(int xspeed, int yspeed) { sendShort(0x00, 0x0A, xspeed, yspeed); }
void CMain::moveRightDown(int xspeed, int yspeed) { sendShort(0x00, 0x12, xspeed, yspeed); }
// The pod's own codes: in 0x40, out 0x20, stop 0x60.
void CMain::zoomIn(int speed) { sendShort(0x00, 0x40, speed, 0); }
void CMain::zoomOut(int speed) { sendShort(0x00, 0x20, speed, 0); }
void CMain::zoomStop() { sendShort(0x00, 0x60); }

void CMain::pointmoveto(int x, int y) { sendShort(0x10, 0x00, x, y); }
void CMain::pointtrack(int x, int y) { sendShort(0x11, 0x00, x, y); }
void CMain::pointtrackstop() { sendShort(0x11, 0x01); }
void CMain::targetCheckOpen() { sendShort(0x11, 0x02); }
void CMain::targetCheckClose() { sendShort(0x11, 0x03); }

void CMain::takePhoto() { sendShort(0x12, 0x00); }
void CMain::startRecord() { sendShort(0x12, 0x01); }
void CMain::stopRecord() { sendShort(0x12, 0x02); }

void CMain::modeYawFollow() { sendShort(0x13, 0x00); }
void CMain::modeYawLock() { sendShort(0x13, 0x01); }
void CMain::oneKeyDown() { sendShort(0x13, 0x02); }
void CMain::oneKeyCenter() { sendShort(0x13, 0x03); }
void CMain::yawCenterOnly() { sendShort(0x13, 0x04); }
void CMain::pitchDownOnly() { sendShort(0x13, 0x05); }
void CMain::modeFPV() { sendShort(0x13, 0x06); }
void CMain::modeUpward() { sendShort(0x13, 0x07); }
void CMain::modeDownward() { sendShort(0x13, 0x08); }

void CMain::setHZH(int type) { sendShort(0x14, 0x00, type, 0); }
void CMain::setWC(int type) { sendShort(0x15, 0x00, type, 0); }
// Ranging is the one on/off pair that uses functions 1 and 2.
void CMain::continuousDistanceOpen() { sendShort(0x16, 0x01); }
void CMain::continuousDistanceClose() { sendShort(0x16, 0x02); }
void CMain::setRcxZoomTo(int value) { sendShort(0x17, 0x00, value, 0); }
void CMain::osdOpen() { sendShort(0x19, 0x00); }
void CMain::osdClose() { sendShort(0x19, 0x01); }
void CMain::trackAutoZoomOpen() { sendShort(0x1A, 0x00); }
void CMain::trackAutoZoomClose() { sendShort(0x1A, 0x01); }
void CMain::laserLightOpen() { sendShort(0x1B, 0x00); }
void CMain::laserLightClose() { sendShort(0x1B, 0x01); }
void CMain::electronicZoomOpen() { sendShort(0x1C, 0x00); }
void CMain::electronicZoomClose() { sendShort(0x1C, 0x01); }
void CMain::clearFrogOpen() { sendShort(0x1C, 0x05, 0x03, 0); }
void CMain::clearFrogClose() { sendShort(0x1C, 0x06); }
void CMain::manualFocusOpen() { sendShort(0x1D, 0x00); }
void CMain::manualFocusClose() { sendShort(0x1D, 0x01); }
void CMain::manualFocusNear() { sendShort(0x1D, 0x02); }
void CMain::manualFocusFar() { sendShort(0x1D, 0x03); }
void CMain::manualFocusStop() { sendShort(0x1D, 0x04); }

void CMain::querySbusData() { sendShort(0x1E, 0x00); }
void CMain::queryVersion() { sendShort(0x1E, 0x02); }
void CMain::setKjgZoomTo(int value) { sendShort(0x1F, 0x00, value, 0); }
void CMain::setFrequency(int value) { sendShort(0x20, 0x00, value, 0); }
void CMain::setProtocl(int type) { sendShort(0x20, 0x01, type, 0); }
void CMain::rtspRecovery() { sendShort(0x21, 0x00); }
void CMain::queryKVN() { sendShort(0x21, 0x01); }
void CMain::gimbalSetOn() { sendShort(0x22, 0x00); }
void CMain::gimbalSetOff() { sendShort(0x22, 0x01); }
void CMain::gimbalSetReboot() { sendShort(0x22, 0x02); }
void CMain::setFrameSize(int index) { sendShort(0x24, 0x00, index, 0); }
// D1 carries the direction, D2 the step size (0 small, 1 large).
void CMain::adjust_left(int size) { sendShort(0x27, 0x00, 0x00, size); }
void CMain::adjust_right(int size) { sendShort(0x27, 0x00, 0x01, size); }
void CMain::adjust_up(int size) { sendShort(0x27, 0x00, 0x02, size); }
void CMain::adjust_down(int size) { sendShort(0x27, 0x00, 0x03, size); }

namespace {

QByteArray lowBytes(const QVariantList &values, int count)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(values.at(i).toInt() & 0xFF);
    return bytes;
}

} // namespace

void CMain::setSbus(const QVariantList &sbus_channels)
{
    // A short list would leave the pod's map half undefined; refuse it.
    if (sbus_channels.size() < SbusChannelCount) {
        emit sbusDataError(QStringLiteral("SBUS数据不足24个，未发送"));
        return;
    }
    sendFrame(PodFrames::longFrame(0x82, lowBytes(sbus_channels, SbusChannelCount)));
}

void CMain::setTime()
{
    sendFrame(PodFrames::timeFrame(QDateTime::currentDateTime()));
}

void CMain::gimbalSetToPitchYaw(int pitch, int yaw)
{
    sendFrame(PodFrames::longFrame(0x84, PodFrames::angleBytes(pitch) + PodFrames::angleBytes(yaw)));
}

void CMain::setKVN(const QVariantList &kvn_channels)
{
    if (kvn_channels.size() < KvnFieldCount) {
        emit sbusDataError(QStringLiteral("KVN数据不足11个，未发送"));
        return;
    }
    sendFrame(PodFrames::longFrame(0x87, lowBytes(kvn_channels, KvnFieldCount)));
}

// -------------------------------------------------------------- replies

void CMain::handleDataReceived(const QByteArray &data)
{
    const QList<ReplyAssembler::Piece> pieces = m_replies.feed(data);
    for (const ReplyAssembler::Piece &piece : pieces) {
        if (piece.isReply)
            dispatchReply(piece.bytes);
        else
            qDebug().noquote() << QStringLiteral("收到未知数据:") << spacedHex(piece.bytes);
    }
}

void CMain::dispatchReply(const QByteArray &reply)
{
    switch (PodReplies::type(reply)) {
    case PodReplies::TelemetryType01:
    case PodReplies::TelemetryType03:
    case PodReplies::TelemetryType0A:
        decodeTelemetry(reply);
        break;
    case PodReplies::SbusMapType:
        decodeSbusConfig(reply);
        break;
    case PodReplies::VersionType:
        decodeVersion(reply);
        break;
    case PodReplies::KvnSettingsType:
    case PodReplies::KvnAddressType:
        decodeKvnSettings(reply);
        break;
    default:
        qDebug().noquote() << QStringLiteral("收到未知数据:") << spacedHex(reply);
        break;
    }
}

void CMain::decodeTelemetry(const QByteArray &reply)
{
    const quint8 type = PodReplies::type(reply);
    const bool full = type == PodReplies::TelemetryType01;
    const PodReplies::Telemetry t = PodReplies::telemetry(reply);

    if (!same(t.yaw, m_yaw) || !same(t.pitch, m_pitch) || !same(t.roll, m_roll)) {
        m_yaw = t.yaw;
        m_pitch = t.pitch;
        m_roll = t.roll;
        emit attitudeChanged();
    }

    if (full && (t.recording != m_recording || t.workMode != m_workMode)) {
        m_recording = t.recording;
        m_workMode = t.workMode;
        emit statusChanged();
    }

    if (full) {
        if (!same(t.zoom, m_zoom) || t.zoomStep != m_zoomint) {
            m_zoom = t.zoom;
            m_zoomint = t.zoomStep;
            emit zoomChanged();
        }
    } else if (t.zoomStep != m_zoomint) {
        // These layouts carry no zoom factor; only the step follows them.
        m_zoomint = t.zoomStep;
        emit zoomChanged();
    }

    if (t.tracking != m_tracking) {
        m_tracking = t.tracking;
        emit trackingChanged();
    }

    if (!same(t.targetLatitude, m_targetLatitude) || !same(t.targetLongitude, m_targetLongitude)
        || !same(t.laserDistance, m_laserdistance) || t.targetAltitude != m_targetAltitude) {
        m_targetLatitude = t.targetLatitude;
        m_targetLongitude = t.targetLongitude;
        m_targetAltitude = t.targetAltitude;
        m_laserdistance = t.laserDistance;
        emit targetChanged();
    }

    if (type == PodReplies::TelemetryType0A && m_isEE0A) {
        if (!same(t.planeLatitude, m_planeLatitude) || !same(t.planeLongitude, m_planeLongitude)
            || t.planeAltitude != m_planeAltitude || !same(t.planeYaw, m_planeYaw)) {
            m_planeLatitude = t.planeLatitude;
            m_planeLongitude = t.planeLongitude;
            m_planeAltitude = t.planeAltitude;
            m_planeYaw = t.planeYaw;
            emit planeChanged();
        }
    }
}

void CMain::decodeSbusConfig(const QByteArray &reply)
{
    const QList<int> channels = PodReplies::sbusChannels(reply, SbusChannelCount);
    for (int i = 0; i < SbusChannelCount; ++i)
        m_sbusChannels[i] = channels.at(i);
    qDebug().noquote() << QString::fromLatin1(reply.toHex());
    for (int i = 0; i < SbusFunctionCount; ++i)
        m_sbusIndex[i] = m_sbusChannels[i];
    emit sbusPitchIndexChanged();
}

void CMain::decodeVersion(const QByteArray &reply)
{
    m_versionno = PodReplies::versionText(reply);
    emit versionChanged();
}

void CMain::decodeKvnSettings(const QByteArray &reply)
{
    const PodReplies::KvnSettings s = PodReplies::kvnSettings(reply);
    m_kvnIPAddress = s.ipAddress;
    if (PodReplies::type(reply) == PodReplies::KvnSettingsType) {
        m_kvnBitRateIndex = s.bitRateIndex;
        m_kvnResolutionIndex = s.resolutionIndex;
        m_kvnEncodeTypeIndex = s.encodeTypeIndex;
        m_kvnGateWay = s.gateway;
    }
    emit kvnIPAddressChanged();
}

// ---------------------------------------------------------------- map

QJsonObject CMain::getMapData() const
{
    QJsonObject map;
    map.insert(QStringLiteral("defaultLat"), m_targetLatitude);
    map.insert(QStringLiteral("defaultLon"), m_targetLongitude);
    map.insert(QStringLiteral("sharedLat"), m_planeLatitude);
    map.insert(QStringLiteral("sharedLon"), m_planeLongitude);
    map.insert(QStringLiteral("dotLat"), m_targetLatitude);
    map.insert(QStringLiteral("dotLon"), m_targetLongitude);
    map.insert(QStringLiteral("airplaneHeading"), m_planeYaw);
    map.insert(QStringLiteral("sectorHeading"), m_yaw + m_planeYaw);
    map.insert(QStringLiteral("sectorAngle"), 45);
    return map;
}
