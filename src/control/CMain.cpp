#include "CMain.h"

#include "ControlLog.h"
#include "DeviceConfig.h"
#include "UpdateLog.h"
#include "PodFrames.h"
#include "SerialCommunication.h"
#include "TCPCommunication.h"
#include "UpdateSettings.h"

#include <QDateTime>
#include <QSerialPortInfo>

namespace P = PodProtocol;

namespace {

// A reply start that no byte has followed for this long is given up.
constexpr int StaleReplyMs = 100;

QString spacedHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Doubles decoded from the pod count as changed by Qt's fuzzy comparison.
bool same(double a, double b)
{
    return qFuzzyCompare(a, b);
}

// The telemetry properties that share one notify signal.
enum TelemetryGroup {
    AttitudeGroup = 0x01,
    StatusGroup = 0x02,
    ZoomGroup = 0x04,
    TrackingGroup = 0x08,
    TargetGroup = 0x10,
    PlaneGroup = 0x20,
};

// `shown` with the fields that a reply of `type` carries taken from
// `decoded`: recording, work mode and zoom factor come in type 0x01 only,
// the aircraft block in type 0x0A only and only when `withPlane`.
PodReplies::Telemetry merged(PodReplies::Telemetry shown, const PodReplies::Telemetry &decoded,
                             quint8 type, bool withPlane)
{
    shown.yaw = decoded.yaw;
    shown.pitch = decoded.pitch;
    shown.roll = decoded.roll;
    shown.zoomStep = decoded.zoomStep;
    shown.tracking = decoded.tracking;
    shown.targetLatitude = decoded.targetLatitude;
    shown.targetLongitude = decoded.targetLongitude;
    shown.targetAltitude = decoded.targetAltitude;
    shown.laserDistance = decoded.laserDistance;
    if (type == P::Telemetry01Type) {
        shown.zoom = decoded.zoom;
        shown.recording = decoded.recording;
        shown.workMode = decoded.workMode;
    }
    if (type == P::Telemetry0AType && withPlane) {
        shown.planeLatitude = decoded.planeLatitude;
        shown.planeLongitude = decoded.planeLongitude;
        shown.planeAltitude = decoded.planeAltitude;
        shown.planeYaw = decoded.planeYaw;
    }
    return shown;
}

// The groups whose properties differ between `a` and `b`.
int changedGroups(const PodReplies::Telemetry &a, const PodReplies::Telemetry &b)
{
    int groups = 0;
    if (!same(a.yaw, b.yaw) || !same(a.pitch, b.pitch) || !same(a.roll, b.roll))
        groups |= AttitudeGroup;
    if (a.recording != b.recording || a.workMode != b.workMode)
        groups |= StatusGroup;
    if (!same(a.zoom, b.zoom) || a.zoomStep != b.zoomStep)
        groups |= ZoomGroup;
    if (a.tracking != b.tracking)
        groups |= TrackingGroup;
    if (!same(a.targetLatitude, b.targetLatitude) || !same(a.targetLongitude, b.targetLongitude)
        || !same(a.laserDistance, b.laserDistance) || a.targetAltitude != b.targetAltitude)
        groups |= TargetGroup;
    if (!same(a.planeLatitude, b.planeLatitude) || !same(a.planeLongitude, b.planeLongitude)
        || a.planeAltitude != b.planeAltitude || !same(a.planeYaw, b.planeYaw))
        groups |= PlaneGroup;
    return groups;
}

} // namespace

CMain::CMain(QObject *parent) : QObject(parent)
{
    m_staleReplyTimer.setSingleShot(true);
    m_staleReplyTimer.setInterval(StaleReplyMs);
    connect(&m_staleReplyTimer, &QTimer::timeout, this, &CMain::handleStaleReplyStart);
    m_communication = createLink(Serial);
    // The model counts only while the link is open.
    connect(this, &CMain::versionChanged, this, &CMain::podModelChanged);
    connect(this, &CMain::connectionChanged, this, &CMain::podModelChanged);
    connect(&m_onlineUpdate, &OnlineUpdateControl::message, this, &CMain::onShowMessage);
    connect(&m_onlineUpdate, &OnlineUpdateControl::progress, this, &CMain::updateProgress);
    connect(&m_serialUpdate, &SerialFirmwareUpdate::progressChanged, this, &CMain::updateProgress);
    connect(&m_serialUpdate, &SerialFirmwareUpdate::message, this, &CMain::onShowMessage);
}

CMain::~CMain()
{
    deleteLink();
    m_onlineUpdate.disconnect(this);
    m_onlineUpdate.complete();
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
    clearReplies();
    return link;
}

// Closes and deletes the current link at once; nothing of it reaches the controller.
void CMain::deleteLink()
{
    if (!m_communication)
        return;
    QObject::disconnect(m_communication, nullptr, this, nullptr);
    if (m_communication->isConnected())
        m_communication->disconnectDevice();
    delete m_communication;
    m_communication = nullptr;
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
    qCDebug(lcControl).noquote() << QStringLiteral("切换到") + name + QStringLiteral("模式");
}

bool CMain::openLink(ConnectionType type, const QString &address, int setting)
{
    setConnectionType(typeName(type));
    const QMetaObject &wanted =
        type == TCP ? TCPCommunication::staticMetaObject : SerialCommunication::staticMetaObject;
    if (!m_communication || !m_communication->metaObject()->inherits(&wanted)) {
        emit sbusDataError(type == TCP ? QStringLiteral("不是TCP模式") : QStringLiteral("不是串口模式"));
        return false;
    }
    // Reopening the same link on another port or host closes the old one
    // without a disconnection; its half reply must not meet the new bytes.
    clearReplies();
    const bool ok = m_communication->connectDevice(address, setting);
    if (ok) {
        m_isConnected = true;
        emit connectionChanged(true);
    }
    return ok;
}

bool CMain::connectSerial(const QString &portName, int baudRate)
{
    return openLink(Serial, portName, baudRate);
}

bool CMain::connectSerial(const QString &portName)
{
    return connectSerial(portName, 115200);
}

bool CMain::connectTCP(const QString &address, int port)
{
    return openLink(TCP, address, port);
}

void CMain::disconnect()
{
    qCDebug(lcControl) << "CMain::disconnect called";
    if (m_isDisconnecting) {
        qCDebug(lcControl) << "Already disconnecting, skip";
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
    qCDebug(lcControl).noquote() << QStringLiteral("=== 重置连接 ===");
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
    qCDebug(lcControl).noquote() << QStringLiteral("连接重置完成");
}

// ------------------------------------------------------ firmware update

UpdateSettings CMain::updateSettings() const
{
    return UpdateSettings::load(m_config ? m_config->fileName() : DeviceConfig::defaultFileName());
}

void CMain::updateFirmwareByCom(const QString &portname, int baud, const QString &filepath)
{
    if (m_isConnected && m_connectionType == Serial && m_communication)
        m_communication->disconnectDevice();
    m_serialUpdate.start(portname, baud, filepath, updateSettings().handshakeAnswer);
}

void CMain::handleCommunicationConnectionChanged(bool connected)
{
    qCDebug(lcControl).noquote() << "CMain::handleCommunicationConnectionChanged - connected:" << connected
                                 << "current m_isConnected:" << m_isConnected;
    if (m_isConnected == connected) {
        qCDebug(lcControl).noquote() << QStringLiteral("状态相同，忽略重复信号");
        return;
    }
    m_isConnected = connected;
    emit connectionChanged(connected);
    if (connected)
        return;

    qCDebug(lcControl).noquote() << QStringLiteral("连接已断开（CMain）");
    clearReplies();
    m_kvn = PodReplies::KvnSettings();
    emit kvnIPAddressChanged();
    m_versionno.clear();
    m_podModel.clear();
    emit versionChanged();
}

void CMain::handleCommunicationError(const QString &error)
{
    qCDebug(lcControl).noquote() << QStringLiteral("通信错误:") << error;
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

// The firmware updates' texts: shown again even when one repeats the last,
// so that a second identical failure is seen as well.
void CMain::onShowMessage(const QString &message)
{
    qCDebug(lcControl).noquote() << QStringLiteral("显示:") << message;
    if (!message.isEmpty() && message == m_message)
        emit messageChanged(m_message);
    else
        setMessage(message);
}

// ------------------------------------------------ online firmware update

void CMain::beginUpdate()
{
    qCDebug(lcUpdate).noquote() << UpdateLog::stamp() << "begin update";
    m_onlineUpdate.begin(updateSettings());
}

void CMain::completeUpdate()
{
    setMessage(QStringLiteral(" "));
    updateProgress(0);
    m_onlineUpdate.complete();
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

void CMain::stopMove() { sendShort(P::MotionCommand, 0x00); }
void CMain::moveUp(int speed) { sendShort(P::MotionCommand, 0x08, 0, speed); }
void CMain::moveDown(int speed) { sendShort(P::MotionCommand, 0x10, 0, speed); }
void CMain::moveLeft(int speed) { sendShort(P::MotionCommand, 0x04, speed, 0); }
void CMain::moveRight(int speed) { sendShort(P::MotionCommand, 0x02, speed, 0); }
void CMain::moveLeftUp(int xspeed, int yspeed) { sendShort(P::MotionCommand, 0x0C, xspeed, yspeed); }
void CMain::moveLeftDown(int xspeed, int yspeed) { sendShort(P::MotionCommand, 0x14, xspeed, yspeed); }
void CMain::moveRightUp(int xspeed, int yspeed) { sendShort(P::MotionCommand, 0x0A, xspeed, yspeed); }
void CMain::moveRightDown(int xspeed, int yspeed) { sendShort(P::MotionCommand, 0x12, xspeed, yspeed); }
// The pod's own codes: in 0x40, out 0x20, stop 0x60.
void CMain::zoomIn(int speed) { sendShort(P::MotionCommand, 0x40, speed, 0); }
void CMain::zoomOut(int speed) { sendShort(P::MotionCommand, 0x20, speed, 0); }
void CMain::zoomStop() { sendShort(P::MotionCommand, 0x60); }

void CMain::pointmoveto(int x, int y) { sendShort(P::PointMoveCommand, 0x00, x, y); }
void CMain::pointtrack(int x, int y) { sendShort(P::TrackCommand, 0x00, x, y); }
void CMain::pointtrackstop() { sendShort(P::TrackCommand, 0x01); }
void CMain::targetCheckOpen() { sendShort(P::TrackCommand, 0x02); }
void CMain::targetCheckClose() { sendShort(P::TrackCommand, 0x03); }

void CMain::takePhoto() { sendShort(P::CaptureCommand, 0x00); }
void CMain::startRecord() { sendShort(P::CaptureCommand, 0x01); }
void CMain::stopRecord() { sendShort(P::CaptureCommand, 0x02); }

void CMain::modeYawFollow() { sendShort(P::GimbalModeCommand, 0x00); }
void CMain::modeYawLock() { sendShort(P::GimbalModeCommand, 0x01); }
void CMain::oneKeyDown() { sendShort(P::GimbalModeCommand, 0x02); }
void CMain::oneKeyCenter() { sendShort(P::GimbalModeCommand, 0x03); }
void CMain::yawCenterOnly() { sendShort(P::GimbalModeCommand, 0x04); }
void CMain::pitchDownOnly() { sendShort(P::GimbalModeCommand, 0x05); }
void CMain::modeFPV() { sendShort(P::GimbalModeCommand, 0x06); }
void CMain::modeUpward() { sendShort(P::GimbalModeCommand, 0x07); }
void CMain::modeDownward() { sendShort(P::GimbalModeCommand, 0x08); }

void CMain::setHZH(int type) { sendShort(P::PictureInPictureCommand, 0x00, type, 0); }
void CMain::setWC(int type) { sendShort(P::PaletteCommand, 0x00, type, 0); }
// Ranging is the one on/off pair that uses functions 1 and 2.
void CMain::continuousDistanceOpen() { sendShort(P::RangingCommand, 0x01); }
void CMain::continuousDistanceClose() { sendShort(P::RangingCommand, 0x02); }
void CMain::setRcxZoomTo(int value) { sendShort(P::ThermalZoomCommand, 0x00, value, 0); }
void CMain::osdOpen() { sendShort(P::OsdCommand, 0x00); }
void CMain::osdClose() { sendShort(P::OsdCommand, 0x01); }
void CMain::trackAutoZoomOpen() { sendShort(P::TrackAutoZoomCommand, 0x00); }
void CMain::trackAutoZoomClose() { sendShort(P::TrackAutoZoomCommand, 0x01); }
void CMain::laserLightOpen() { sendShort(P::LaserLightCommand, 0x00); }
void CMain::laserLightClose() { sendShort(P::LaserLightCommand, 0x01); }
void CMain::electronicZoomOpen() { sendShort(P::ImageCommand, 0x00); }
void CMain::electronicZoomClose() { sendShort(P::ImageCommand, 0x01); }
void CMain::clearFrogOpen() { sendShort(P::ImageCommand, 0x05, 0x03, 0); }
void CMain::clearFrogClose() { sendShort(P::ImageCommand, 0x06); }
void CMain::manualFocusOpen() { sendShort(P::ManualFocusCommand, 0x00); }
void CMain::manualFocusClose() { sendShort(P::ManualFocusCommand, 0x01); }
void CMain::manualFocusNear() { sendShort(P::ManualFocusCommand, 0x02); }
void CMain::manualFocusFar() { sendShort(P::ManualFocusCommand, 0x03); }
void CMain::manualFocusStop() { sendShort(P::ManualFocusCommand, 0x04); }

void CMain::querySbusData() { sendShort(P::QueryCommand, 0x00); }
void CMain::queryVersion() { sendShort(P::QueryCommand, 0x02); }
void CMain::setKjgZoomTo(int value) { sendShort(P::VisibleZoomCommand, 0x00, value, 0); }
void CMain::setFrequency(int value) { sendShort(P::TelemetryCommand, 0x00, value, 0); }
void CMain::setProtocl(int type) { sendShort(P::TelemetryCommand, 0x01, type, 0); }
void CMain::rtspRecovery() { sendShort(P::NetworkCommand, 0x00); }
void CMain::queryKVN() { sendShort(P::NetworkCommand, 0x01); }
void CMain::gimbalSetOn() { sendShort(P::GimbalPowerCommand, 0x00); }
void CMain::gimbalSetOff() { sendShort(P::GimbalPowerCommand, 0x01); }
void CMain::gimbalSetReboot() { sendShort(P::GimbalPowerCommand, 0x02); }
void CMain::setFrameSize(int index) { sendShort(P::FrameSizeCommand, 0x00, index, 0); }
// D1 carries the direction, D2 the step size (0 small, 1 large).
void CMain::adjust_left(int size) { sendShort(P::AdjustCommand, 0x00, 0x00, size); }
void CMain::adjust_right(int size) { sendShort(P::AdjustCommand, 0x00, 0x01, size); }
void CMain::adjust_up(int size) { sendShort(P::AdjustCommand, 0x00, 0x02, size); }
void CMain::adjust_down(int size) { sendShort(P::AdjustCommand, 0x00, 0x03, size); }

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
    if (sbus_channels.size() < P::SbusChannelCount) {
        emit sbusDataError(QStringLiteral("SBUS数据不足24个，未发送"));
        return;
    }
    sendFrame(PodFrames::longFrame(P::SbusMapLongType, lowBytes(sbus_channels, P::SbusChannelCount)));
}

void CMain::setTime()
{
    sendFrame(PodFrames::timeFrame(QDateTime::currentDateTime()));
}

void CMain::gimbalSetToPitchYaw(int pitch, int yaw)
{
    sendFrame(PodFrames::longFrame(P::AngleLongType, PodFrames::angleBytes(pitch) + PodFrames::angleBytes(yaw)));
}

void CMain::setKVN(const QVariantList &kvn_channels)
{
    if (kvn_channels.size() < P::KvnFieldCount) {
        emit sbusDataError(QStringLiteral("KVN数据不足11个，未发送"));
        return;
    }
    sendFrame(PodFrames::longFrame(P::KvnLongType, lowBytes(kvn_channels, P::KvnFieldCount)));
}

// -------------------------------------------------------------- replies

void CMain::clearReplies()
{
    m_replies.clear();
    m_staleReplyTimer.stop();
}

void CMain::handleDataReceived(const QByteArray &data)
{
    handlePieces(m_replies.feed(data));
}

// A stray tag that looks like a reply start would hold everything behind it
// until enough bytes arrive; once the line is quiet it is given up.
void CMain::handleStaleReplyStart()
{
    handlePieces(m_replies.dropStaleHeader());
}

void CMain::handlePieces(const QList<ReplyAssembler::Piece> &pieces)
{
    for (const ReplyAssembler::Piece &piece : pieces) {
        if (piece.isReply)
            dispatchReply(piece.bytes);
        else
            ControlLog::unparsed(piece.bytes);
    }
    if (m_replies.pendingSize() > 0)
        m_staleReplyTimer.start();
    else
        m_staleReplyTimer.stop();
}

void CMain::dispatchReply(const QByteArray &reply)
{
    qCDebug(lcControlReplies).noquote() << "reply:" << spacedHex(reply);
    switch (PodReplies::type(reply)) {
    case P::Telemetry01Type:
    case P::Telemetry03Type:
    case P::Telemetry0AType:
        decodeTelemetry(reply);
        break;
    case P::SbusMapType:
        decodeSbusConfig(reply);
        break;
    case P::VersionType:
        decodeVersion(reply);
        break;
    case P::KvnSettingsType:
    case P::KvnAddressType:
        decodeKvnSettings(reply);
        break;
    default:
        ControlLog::unparsed(reply);
        break;
    }
}

void CMain::decodeTelemetry(const QByteArray &reply)
{
    const PodReplies::Telemetry next =
        merged(m_telemetry, PodReplies::telemetry(reply), PodReplies::type(reply), m_isEE0A);
    const int groups = changedGroups(m_telemetry, next);
    m_telemetry = next;
    // Each signal once its group is stored, in the order the fields come.
    if (groups & AttitudeGroup)
        emit attitudeChanged();
    if (groups & StatusGroup)
        emit statusChanged();
    if (groups & ZoomGroup)
        emit zoomChanged();
    if (groups & TrackingGroup)
        emit trackingChanged();
    if (groups & TargetGroup)
        emit targetChanged();
    if (groups & PlaneGroup)
        emit planeChanged();
    emit telemetryReceived(m_telemetry);
}

void CMain::decodeSbusConfig(const QByteArray &reply)
{
    const QList<int> channels = PodReplies::sbusChannels(reply, P::SbusChannelCount);
    for (int i = 0; i < P::SbusChannelCount; ++i)
        m_sbusChannels[i] = channels.at(i);
    qCDebug(lcControlReplies).noquote() << QString::fromLatin1(reply.toHex());
    for (int i = 0; i < P::SbusFunctionCount; ++i)
        m_sbusIndex[i] = m_sbusChannels[i];
    emit sbusPitchIndexChanged();
}

void CMain::decodeVersion(const QByteArray &reply)
{
    m_versionno = PodReplies::versionText(reply);
    m_podModel = PodReplies::versionModel(reply).toUpper();
    emit versionChanged();
}

void CMain::decodeKvnSettings(const QByteArray &reply)
{
    const PodReplies::KvnSettings s = PodReplies::kvnSettings(reply);
    m_kvn.ipAddress = s.ipAddress;
    if (PodReplies::type(reply) == P::KvnSettingsType) {
        m_kvn.bitRateIndex = s.bitRateIndex;
        m_kvn.resolutionIndex = s.resolutionIndex;
        m_kvn.encodeTypeIndex = s.encodeTypeIndex;
        m_kvn.gateway = s.gateway;
    }
    emit kvnIPAddressChanged();
}

// ---------------------------------------------------------------- map

QJsonObject CMain::getMapData() const
{
    const PodReplies::Telemetry &t = m_telemetry;
    QJsonObject map;
    map.insert(QStringLiteral("defaultLat"), t.targetLatitude);
    map.insert(QStringLiteral("defaultLon"), t.targetLongitude);
    map.insert(QStringLiteral("sharedLat"), t.planeLatitude);
    map.insert(QStringLiteral("sharedLon"), t.planeLongitude);
    map.insert(QStringLiteral("dotLat"), t.targetLatitude);
    map.insert(QStringLiteral("dotLon"), t.targetLongitude);
    map.insert(QStringLiteral("airplaneHeading"), t.planeYaw);
    map.insert(QStringLiteral("sectorHeading"), t.yaw + t.planeYaw);
    map.insert(QStringLiteral("sectorAngle"), 45);
    return map;
}
