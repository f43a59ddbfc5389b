/*
 * Joins the interface to the pod: calls from the interface become frames for the link session, and
 * the session's replies become properties with change signals. Outgoing commands end in sendFrame,
 * which passes a frame on only while the link is open. Incoming replies reach dispatchReply, which
 * sorts them by type to the telemetry model or to a decoder that stores the values before it
 * announces them. A closing link clears the identity and the KVN values. An online firmware update
 * borrows the link: closeLinkForUpdate must run first to note the target, and
 * reopenLinkAfterUpdate uses that note once when the update ends.
 */
#include "CMain.h"

#include "ControlLog.h"
#include "DeviceConfig.h"
#include "ICommunication.h"
#include "FirmwareFile.h"
#include "UpdateLog.h"
#include "PodCommands.h"
#include "PodFrames.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QSerialPortInfo>
#include <QTimer>

namespace P = PodProtocol;

namespace {

// After an automatic reconnect the controller asks for the pod's identity
// itself, as the drawer does after the operator's connect: at once on a
// serial line, after this pause on TCP.
constexpr int TcpSettleMs = 500;

LinkSession::Type sessionType(CMain::ConnectionType type)
{
    return type == CMain::TCP ? LinkSession::TCP : LinkSession::Serial;
}

} // namespace

CMain::CMain(QObject *parent) : QObject(parent)
{
    connect(&m_session, &LinkSession::replyReceived, this, &CMain::dispatchReply);
    connect(&m_session, &LinkSession::connectionChanged, this, &CMain::handleCommunicationConnectionChanged);
    connect(&m_session, &LinkSession::errorOccurred, this, &CMain::handleCommunicationError);
    connect(&m_session, &LinkSession::typeChanged, this, &CMain::connectionTypeChanged);
    connect(&m_session, &LinkSession::connectFinished, this, &CMain::handleConnectFinished);
    connect(&m_session, &LinkSession::retryChanged, this, &CMain::reconnectChanged);
    // `connecting` also covers a retry, which leaves the state at Lost.
    connect(&m_session, &LinkSession::retryChanged, this, &CMain::linkStateChanged);
    // The model hears of the new state before linkStateChanged goes out, so a slot that reads the
    // telemetry's freshness there finds it in step with the link.
    connect(&m_session, &LinkSession::stateChanged, this, [this](LinkSession::State state) {
        m_telemetry.setLive(state == LinkSession::Answering);
        emit linkStateChanged();
    });
    connect(&m_telemetry, &TelemetryModel::attitudeChanged, this, &CMain::attitudeChanged);
    connect(&m_telemetry, &TelemetryModel::statusChanged, this, &CMain::statusChanged);
    connect(&m_telemetry, &TelemetryModel::zoomChanged, this, &CMain::zoomChanged);
    connect(&m_telemetry, &TelemetryModel::trackingChanged, this, &CMain::trackingChanged);
    connect(&m_telemetry, &TelemetryModel::targetChanged, this, &CMain::targetChanged);
    connect(&m_telemetry, &TelemetryModel::planeChanged, this, &CMain::planeChanged);
    connect(&m_telemetry, &TelemetryModel::freshnessChanged, this, &CMain::telemetryFreshnessChanged);
    // The model counts only while the link is open.
    connect(this, &CMain::versionChanged, this, &CMain::podModelChanged);
    connect(this, &CMain::connectionChanged, this, &CMain::podModelChanged);
    connect(&m_firmware, &FirmwareUpdates::message, this, &CMain::onShowMessage);
    // Installed and removed translators are told to the application object.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    connect(&m_firmware, &FirmwareUpdates::progress, this, &CMain::updateProgress);
    connect(&m_firmware, &FirmwareUpdates::runningChanged, this, &CMain::upgradeRunningChanged);
    connect(&m_firmware, &FirmwareUpdates::reportChanged, this, &CMain::upgradeReportChanged);
    // An online update that ends, well or badly, gets its link back before the interface hears of
    // the end. A serial update notes no target, so there is nothing to reopen for it.
    connect(&m_firmware, &FirmwareUpdates::finished, this,
            [this](FirmwareUpdates::Kind kind, bool success) {
                if (kind == FirmwareUpdates::Online)
                    reopenLinkAfterUpdate();
                emit upgradeFinished(kindName(kind), success);
            });
}

CMain::~CMain()
{
    // The session's signals are cut before close(), so that closing cannot run slots or emit
    // signals on an object being destroyed. The QObject:: prefix is required because
    // CMain::disconnect() hides the inherited overloads.
    QObject::disconnect(&m_session, nullptr, this, nullptr);
    m_session.close();
    m_firmware.disconnect(this);
}

// ---------------------------------------------------------------- links

bool CMain::isConnected() const
{
    return m_session.isConnected();
}

QString CMain::connectionType() const
{
    return LinkSession::typeName(m_session.type());
}

// Only these two exact spellings count; any other text leaves the type as it was.
void CMain::setConnectionType(const QString &type)
{
    if (type == QLatin1String("Serial"))
        m_session.setType(LinkSession::Serial);
    else if (type == QLatin1String("TCP"))
        m_session.setType(LinkSession::TCP);
}

bool CMain::connectSerial(const QString &portName, int baudRate)
{
    // The session takes the baud rate in the same argument that carries the port number for TCP.
    // This is why m_reopen needs just one `setting` for both kinds of link.
    return m_session.open(sessionType(Serial), portName, baudRate);
}

bool CMain::connectSerial(const QString &portName)
{
    return connectSerial(portName, 115200);
}

bool CMain::connectTCP(const QString &address, int port)
{
    return m_session.open(sessionType(TCP), address, port);
}

void CMain::disconnect()
{
    qCDebug(lcControl) << "CMain::disconnect called";
    if (m_isDisconnecting) {
        qCDebug(lcControl) << "Already disconnecting, skip";
        return;
    }
    // Set before close(), so a call made from a slot during the close returns at once. For 100 ms
    // after it, further calls return without touching the session; the timer has `this` as its
    // context and so dies with the object.
    m_isDisconnecting = true;
    m_session.close();
    QTimer::singleShot(100, this, [this]() { m_isDisconnecting = false; });
}

QString CMain::linkStateText(int state, bool english) const
{
    // The number is cast without a range check, so pass a value taken from linkState.
    return LinkSession::stateText(LinkSession::State(state), english);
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
    m_session.reset();
    // Written here directly, so that the next "connected" from the session differs from it and is
    // not dropped as a repeat by handleCommunicationConnectionChanged. The signal below goes out
    // even if the link was closed already.
    m_isConnected = false;
    emit connectionChanged(false);
    qCDebug(lcControl).noquote() << QStringLiteral("连接重置完成");
}

// An operator's attempt is reported to the interface with its reason. An automatic one is not: its
// failure ends here, and its success leads to the time and version requests below.
void CMain::handleConnectFinished(bool ok, const QString &reason, bool automatic)
{
    if (!automatic) {
        emit connectFinished(ok, reason);
        return;
    }
    if (!ok)
        return;
    // Nobody pressed a button: ask for the identity the drawer would have.
    const int pause = m_session.type() == LinkSession::TCP ? TcpSettleMs : 0;
    // Even a pause of 0 goes through the event loop, so the frames are sent after the current
    // signal has been handled, not from inside it.
    QTimer::singleShot(pause, this, [this]() {
        // The link may have gone down again during the pause; without this check sendFrame would
        // report an error for each of the two frames.
        if (!isConnected())
            return;
        setTime();
        queryVersion();
    });
}

// ------------------------------------------------------ firmware update

UpdateSettings CMain::updateSettings() const
{
    return UpdateSettings::load(m_config ? m_config->fileName() : DeviceConfig::defaultFileName());
}

void CMain::updateFirmwareByCom(const QString &portname, int baud, const QString &filepath)
{
    // An open serial link is closed whatever port it uses, as the names are not compared; a TCP
    // link stays up. The close must come before startSerial, which may need the very port the link
    // holds.
    if (m_isConnected && m_session.type() == LinkSession::Serial)
        m_session.close();
    m_firmware.startSerial(portname, baud, filepath, updateSettings());
}

QString CMain::kindName(FirmwareUpdates::Kind kind)
{
    // Any kind other than these two gives an empty string, which is how upgradeRunning and
    // upgradeKind say "none".
    return kind == FirmwareUpdates::Serial ? QStringLiteral("serial")
           : kind == FirmwareUpdates::Online ? QStringLiteral("online") : QString();
}

QString CMain::firmwarePathFromUrl(const QString &url) const
{
    return FirmwareFile::pathFromUrl(url);
}

void CMain::handleCommunicationConnectionChanged(bool connected)
{
    qCDebug(lcControl).noquote() << "CMain::handleCommunicationConnectionChanged - connected:" << connected
                                 << "current m_isConnected:" << m_isConnected;
    if (m_isConnected == connected) {
        qCDebug(lcControl).noquote() << QStringLiteral("状态相同，忽略重复信号");
        return;
    }
    // Stored before the signal, so that a repeated report arriving while slots run is already
    // recognised as a repeat.
    m_isConnected = connected;
    emit connectionChanged(connected);
    if (connected)
        return;

    qCDebug(lcControl).noquote() << QStringLiteral("连接已断开（CMain）");
    // Values read from the pod are dropped with the link, so that the next pod does not appear
    // under the old address or version. The SBUS indices are not touched here and keep their last
    // values.
    m_kvn = PodReplies::KvnSettings();
    emit kvnIPAddressChanged();
    m_versionno.clear();
    m_podModel.clear();
    emit versionChanged();
}

void CMain::handleCommunicationError(const QString &error)
{
    // Link errors share the signal used for refused SBUS and KVN lists and for unsent frames, and
    // also become the message on show. An empty error still emits the signal but leaves the
    // message alone.
    emit sbusDataError(error);
    setMessage(error);
}

// ------------------------------------------------------------- messages

void CMain::setMessage(const QString &text)
{
    // An empty text does not clear the message; completeUpdate passes a single space to blank it.
    if (text.isEmpty())
        return;
    // Dropped even when the text is the same as before: the message now comes from a plain string,
    // and retranslate must not replace it with a firmware text.
    m_messageText = UpdateText();
    if (text == m_message)
        return;
    m_message = text;
    emit messageChanged(m_message);
}

// The firmware updates' texts: shown again even when one repeats the last,
// so that a second identical failure is seen as well.
void CMain::onShowMessage(const UpdateText &message)
{
    const QString text = message.text();
    qCDebug(lcControl).noquote() << QStringLiteral("显示:") << text;
    // setMessage stays silent on a repeated text, so the signal for a repeat is emitted here.
    if (!text.isEmpty() && text == m_message)
        emit messageChanged(m_message);
    else
        setMessage(text);
    // Must follow setMessage, which empties m_messageText. An empty update text changes neither
    // the message nor its stored reason.
    if (!text.isEmpty())
        m_messageText = message;
}

bool CMain::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also sees events sent to other objects, so the check on
    // `watched` keeps one language change from rendering the texts again for each of them.
    if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance())
        retranslate();
    return QObject::eventFilter(watched, event);
}

void CMain::retranslate()
{
    // upgradeMessage builds its text when read, so announcing the change is enough to make the
    // interface fetch it in the new language.
    emit upgradeReportChanged();
    if (m_messageText.isEmpty())
        return;
    const QString text = m_messageText.text();
    if (text == m_message)
        return;
    // Assigned directly because setMessage would empty m_messageText, and the second language
    // change would then find nothing to render.
    m_message = text;
    emit messageChanged(m_message);
}

// ------------------------------------------------ online firmware update

void CMain::beginUpdate()
{
    qCDebug(lcUpdate).noquote() << UpdateLog::stamp() << "begin update";
    m_firmware.beginOnline(updateSettings());
}

void CMain::completeUpdate()
{
    setMessage(QStringLiteral(" "));
    updateProgress(0);
    m_firmware.completeOnline();
    // If the update's `finished` signal has already reopened the link, `pending` is false by now
    // and this call does nothing.
    reopenLinkAfterUpdate();
}

void CMain::closeLinkForUpdate()
{
    // The target is noted before close(), while the session still reports an open or starting
    // link. Called again with the link already closed, this leaves an earlier note in place, so
    // the reopening is not lost.
    if (isConnected() || m_session.isConnecting()) {
        m_reopen = {true, m_session.type(), m_session.address(), m_session.setting()};
        qCDebug(lcControl).noquote() << "link closed for the update:" << m_reopen.address << m_reopen.setting;
    }
    m_session.close();
}

void CMain::reopenLinkAfterUpdate()
{
    if (!m_reopen.pending)
        return;
    // Cleared before the connect, since both the `finished` handler and completeUpdate come here;
    // only the first of them opens the link. `setting` is then read by type: a serial link noted
    // with 115200 goes back to connectSerial as its baud rate, while for TCP it is the port.
    m_reopen.pending = false;
    qCDebug(lcControl).noquote() << "link reopened after the update:" << m_reopen.address << m_reopen.setting;
    if (m_reopen.type == LinkSession::TCP)
        connectTCP(m_reopen.address, m_reopen.setting);
    else
        connectSerial(m_reopen.address, m_reopen.setting);
}

void CMain::updateProgress(int percent)
{
    // Both the firmware's progress and completeUpdate's return to 0 pass here; a repeated value is
    // not announced, and the range is not checked.
    if (percent == m_upgradeProgress)
        return;
    m_upgradeProgress = percent;
    emit upgradeProgressChanged(percent);
}

// ------------------------------------------------- interface properties

void CMain::setIsEE0A(bool value)
{
    // dispatchReply hands this flag to the model with each telemetry reply, so a change takes
    // effect from the next reply; values already decoded stay as they are.
    m_isEE0A = value;
    emit isEE0AChanged();
}

void CMain::setIsTracking(bool value)
{
    // The interface's own flag, apart from `tracking`, which comes from the telemetry. Setting it
    // sends nothing to the pod, and the signal goes out even when the value is unchanged.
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
    // The move commands do not read this value; callers pass their speed to them as an argument.
    if (value == m_moveSpeed)
        return;
    m_moveSpeed = value;
    emit moveSpeedChanged();
}

// ------------------------------------------------------------ send step

void CMain::sendFrame(const QByteArray &frame)
{
    // A frame that finds no open link is dropped, not queued, and the caller learns of it only
    // through the signal below.
    if (isConnected()) {
        m_session.send(frame);
        return;
    }
    emit sbusDataError(tr("未连接，无法发送数据"));
}

// Looks the name up in the table and builds the frame from its row: moveUp(40) becomes
// find("moveUp") with first = 40 and second = 0. A name missing from the table stops a debug build
// at the assertion; a release build sends nothing.
void CMain::sendCommand(const char *name, int first, int second)
{
    const PodCommands::Short *command = PodCommands::find(name);
    Q_ASSERT(command);
    if (command)
        sendFrame(PodCommands::frame(*command, first, second));
}

// ------------------------------------------------------ command catalogue
// Each short command is a row of PodCommands' table.

void CMain::stopMove() { sendCommand("stopMove"); }
// Arguments go to the table's frame builder as they come, with no clamping in this class. A
// renamed row in the table must be renamed here too, as the compiler does not compare the strings.
void CMain::moveUp(int speed) { sendCommand("moveUp", speed); }
void CMain::moveDown(int speed) { sendCommand("moveDown", speed); }
void CMain::moveLeft(int speed) { sendCommand("moveLeft", speed); }
void CMain::moveRight(int speed) { sendCommand("moveRight", speed); }
// In the diagonal moves the horizontal speed is `first` and the vertical one `second`; the
// direction lies in the command's name.
void CMain::moveLeftUp(int xspeed, int yspeed) { sendCommand("moveLeftUp", xspeed, yspeed); }
void CMain::moveLeftDown(int xspeed, int yspeed) { sendCommand("moveLeftDown", xspeed, yspeed); }
void CMain::moveRightUp(int xspeed, int yspeed) { sendCommand("moveRightUp", xspeed, yspeed); }
void CMain::moveRightDown(int xspeed, int yspeed) { sendCommand("moveRightDown", xspeed, yspeed); }
void CMain::zoomIn(int speed) { sendCommand("zoomIn", speed); }
void CMain::zoomOut(int speed) { sendCommand("zoomOut", speed); }
void CMain::zoomStop() { sendCommand("zoomStop"); }

void CMain::pointmoveto(int x, int y) { sendCommand("pointmoveto", x, y); }
void CMain::pointtrack(int x, int y) { sendCommand("pointtrack", x, y); }
void CMain::pointtrackstop() { sendCommand("pointtrackstop"); }
void CMain::targetCheckOpen() { sendCommand("targetCheckOpen"); }
void CMain::targetCheckClose() { sendCommand("targetCheckClose"); }

void CMain::takePhoto() { sendCommand("takePhoto"); }
void CMain::startRecord() { sendCommand("startRecord"); }
void CMain::stopRecord() { sendCommand("stopRecord"); }

void CMain::modeYawFollow() { sendCommand("modeYawFollow"); }
void CMain::modeYawLock() { sendCommand("modeYawLock"); }
void CMain::oneKeyDown() { sendCommand("oneKeyDown"); }
void CMain::oneKeyCenter() { sendCommand("oneKeyCenter"); }
void CMain::yawCenterOnly() { sendCommand("yawCenterOnly"); }
void CMain::pitchDownOnly() { sendCommand("pitchDownOnly"); }
void CMain::modeFPV() { sendCommand("modeFPV"); }
void CMain::modeUpward() { sendCommand("modeUpward"); }
void CMain::modeDownward() { sendCommand("modeDownward"); }

void CMain::setHZH(int type) { sendCommand("setHZH", type); }
void CMain::setWC(int type) { sendCommand("setWC", type); }
void CMain::continuousDistanceOpen() { sendCommand("continuousDistanceOpen"); }
void CMain::continuousDistanceClose() { sendCommand("continuousDistanceClose"); }
void CMain::setRcxZoomTo(int value) { sendCommand("setRcxZoomTo", value); }
void CMain::osdOpen() { sendCommand("osdOpen"); }
void CMain::osdClose() { sendCommand("osdClose"); }
void CMain::trackAutoZoomOpen() { sendCommand("trackAutoZoomOpen"); }
void CMain::trackAutoZoomClose() { sendCommand("trackAutoZoomClose"); }
void CMain::laserLightOpen() { sendCommand("laserLightOpen"); }
void CMain::laserLightClose() { sendCommand("laserLightClose"); }
void CMain::electronicZoomOpen() { sendCommand("electronicZoomOpen"); }
void CMain::electronicZoomClose() { sendCommand("electronicZoomClose"); }
void CMain::clearFrogOpen() { sendCommand("clearFrogOpen"); }
void CMain::clearFrogClose() { sendCommand("clearFrogClose"); }
void CMain::manualFocusOpen() { sendCommand("manualFocusOpen"); }
void CMain::manualFocusClose() { sendCommand("manualFocusClose"); }
void CMain::manualFocusNear() { sendCommand("manualFocusNear"); }
void CMain::manualFocusFar() { sendCommand("manualFocusFar"); }
void CMain::manualFocusStop() { sendCommand("manualFocusStop"); }

// The queries return nothing. Their answers arrive later as replies through dispatchReply and show
// up in the properties.
void CMain::querySbusData() { sendCommand("querySbusData"); }
void CMain::queryVersion() { sendCommand("queryVersion"); }
void CMain::setKjgZoomTo(int value) { sendCommand("setKjgZoomTo", value); }
void CMain::setFrequency(int value) { sendCommand("setFrequency", value); }
void CMain::setProtocl(int type) { sendCommand("setProtocl", type); }
void CMain::rtspRecovery() { sendCommand("rtspRecovery"); }
void CMain::queryKVN() { sendCommand("queryKVN"); }
void CMain::gimbalSetOn() { sendCommand("gimbalSetOn"); }
void CMain::gimbalSetOff() { sendCommand("gimbalSetOff"); }
void CMain::gimbalSetReboot() { sendCommand("gimbalSetReboot"); }
void CMain::setFrameSize(int index) { sendCommand("setFrameSize", index); }
void CMain::adjust_left(int size) { sendCommand("adjust_left", size); }
void CMain::adjust_right(int size) { sendCommand("adjust_right", size); }
void CMain::adjust_up(int size) { sendCommand("adjust_up", size); }
void CMain::adjust_down(int size) { sendCommand("adjust_down", size); }

namespace {

// Keeps the low 8 bits of each value: 300 becomes 44 and -1 becomes 255, while an entry that is no
// number counts as 0. The list must hold at least `count` entries, which both callers check first;
// further entries are ignored.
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
        emit sbusDataError(tr("SBUS数据不足24个，未发送"));
        return;
    }
    sendFrame(PodFrames::longFrame(P::SbusMapLongType, lowBytes(sbus_channels, P::SbusChannelCount)));
}

void CMain::setTime()
{
    // Takes the computer's local time at the moment of the call, not UTC.
    sendFrame(PodFrames::timeFrame(QDateTime::currentDateTime()));
}

void CMain::gimbalSetToPitchYaw(int pitch, int yaw)
{
    // Pitch comes first in the payload and yaw second; swapping the operands would swap the axes.
    sendFrame(PodFrames::longFrame(P::AngleLongType, PodFrames::angleBytes(pitch) + PodFrames::angleBytes(yaw)));
}

void CMain::setKVN(const QVariantList &kvn_channels)
{
    // Refused for the same reason as a short SBUS list; it also keeps lowBytes within the list.
    if (kvn_channels.size() < P::KvnFieldCount) {
        emit sbusDataError(tr("KVN数据不足11个，未发送"));
        return;
    }
    sendFrame(PodFrames::longFrame(P::KvnLongType, lowBytes(kvn_channels, P::KvnFieldCount)));
}

// -------------------------------------------------------------- replies

void CMain::handleDataReceived(const QByteArray &data)
{
    // Bytes go in here and whole replies come back through replyReceived to dispatchReply, so a
    // reply split over several reads is handled only once it is complete.
    m_session.feed(data);
}

void CMain::dispatchReply(const QByteArray &reply)
{
    qCDebug(lcControlReplies).noquote() << "reply:" << QString::fromLatin1(reply.toHex(' ').toUpper());
    switch (PodReplies::type(reply)) {
    case P::Telemetry01Type:
    case P::Telemetry03Type:
    case P::Telemetry0AType:
        // The model is updated before telemetryReceived, so listeners get the values of this reply
        // and not those of the one before.
        m_telemetry.update(reply, m_isEE0A);
        emit telemetryReceived(m_telemetry.value());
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
        // A reply of an unknown type is only logged; no property changes.
        ControlLog::unparsed(reply);
        break;
    }
}

void CMain::decodeSbusConfig(const QByteArray &reply)
{
    const QList<int> channels = PodReplies::sbusChannels(reply, P::SbusChannelCount);
    qCDebug(lcControlReplies).noquote() << QString::fromLatin1(reply.toHex());
    // Only the leading entries of the channel list are kept, one for each getter from
    // sbusPitchIndex to sbusOsdIndex. The position is the meaning: entry 0 is pitch, entry 1 yaw,
    // entry 12 OSD. One signal announces them all.
    for (int i = 0; i < P::SbusFunctionCount; ++i)
        m_sbusIndex[i] = channels.at(i);
    emit sbusPitchIndexChanged();
}

void CMain::decodeVersion(const QByteArray &reply)
{
    m_versionno = PodReplies::versionText(reply);
    // Upper case here lets podModel and the capability lookup work with one spelling. Both fields
    // are set before the signal, which also triggers podModelChanged.
    m_podModel = PodReplies::versionModel(reply).toUpper();
    emit versionChanged();
}

void CMain::decodeKvnSettings(const QByteArray &reply)
{
    const PodReplies::KvnSettings s = PodReplies::kvnSettings(reply);
    m_kvn.ipAddress = s.ipAddress;
    // Both reply types carry the address, but only the settings reply supplies the rest. If a
    // settings reply gave a bit rate index of 3, a later address reply changes the address and
    // leaves the 3 standing.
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
    const PodReplies::Telemetry &t = m_telemetry.value();
    QJsonObject map;
    // The target's position is given twice, as the default point and as the dot; the plane's
    // position is the shared one.
    map.insert(QStringLiteral("defaultLat"), t.targetLatitude);
    map.insert(QStringLiteral("defaultLon"), t.targetLongitude);
    map.insert(QStringLiteral("sharedLat"), t.planeLatitude);
    map.insert(QStringLiteral("sharedLon"), t.planeLongitude);
    map.insert(QStringLiteral("dotLat"), t.targetLatitude);
    map.insert(QStringLiteral("dotLon"), t.targetLongitude);
    map.insert(QStringLiteral("airplaneHeading"), t.planeYaw);
    // The camera's yaw is added to the plane's to turn it into a map heading. The sum is not
    // wrapped: a plane at 350 with a camera yaw of 20 gives 370.
    map.insert(QStringLiteral("sectorHeading"), t.yaw + t.planeYaw);
    // A fixed opening angle, independent of the zoom.
    map.insert(QStringLiteral("sectorAngle"), 45);
    return map;
}
