#pragma once

#include "FirmwareUpdates.h"
#include "LinkSession.h"
#include "PodCapabilities.h"
#include "PodReplies.h"
#include "TelemetryModel.h"

#include <QJsonObject>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

class DeviceConfig;
// A forward declaration is enough here because the header only holds and returns pointers to this
// type. Code that calls through such a pointer or deletes it needs the full definition, or the
// derived destructor would not run properly.
class ICommunication;

// The facade the interface sees: the link session (which link, its state,
// whether the pod answers), the telemetry model, the pod's identity and
// configuration replies, and every pod command as an invokable method that
// builds one frame and hands it to the send step.
// Threading: lives on the GUI thread with its session and model; their
// signals arrive by direct calls, timers fire there too. No locks.
class CMain : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectionChanged)
    // What the connection box shows, and the pod's liveness behind it.
    Q_PROPERTY(LinkSession::State linkState READ linkState NOTIFY linkStateChanged)
    Q_PROPERTY(bool podAnswering READ podAnswering NOTIFY linkStateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY linkStateChanged)
    // After a loss: the next automatic attempt (invalid when none is due).
    Q_PROPERTY(QDateTime nextReconnectAt READ nextReconnectAt NOTIFY reconnectChanged)
    Q_PROPERTY(int reconnectDelayMs READ reconnectDelayMs NOTIFY reconnectChanged)
    // The telemetry's freshness, for greying it out with its age.
    Q_PROPERTY(bool telemetryStale READ telemetryStale NOTIFY telemetryFreshnessChanged)
    Q_PROPERTY(int telemetryAge READ telemetryAge NOTIFY telemetryFreshnessChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QString connectionType READ connectionType WRITE setConnectionType NOTIFY connectionTypeChanged)

    Q_PROPERTY(double yaw READ yaw NOTIFY attitudeChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY attitudeChanged)
    Q_PROPERTY(double roll READ roll NOTIFY attitudeChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY statusChanged)
    Q_PROPERTY(QString workMode READ workMode NOTIFY statusChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(double zoomint READ zoomint NOTIFY zoomChanged)
    Q_PROPERTY(bool tracking READ tracking NOTIFY trackingChanged)
    Q_PROPERTY(double targetLatitude READ targetLatitude NOTIFY targetChanged)
    Q_PROPERTY(double targetLongitude READ targetLongitude NOTIFY targetChanged)
    Q_PROPERTY(int targetAltitude READ targetAltitude NOTIFY targetChanged)
    Q_PROPERTY(double laserdistance READ laserdistance NOTIFY targetChanged)
    Q_PROPERTY(double planeLatitude READ planeLatitude NOTIFY planeChanged)
    Q_PROPERTY(double planeLongitude READ planeLongitude NOTIFY planeChanged)
    Q_PROPERTY(int planeAltitude READ planeAltitude NOTIFY planeChanged)
    Q_PROPERTY(double planeYaw READ planeYaw NOTIFY planeChanged)
    Q_PROPERTY(bool isEE0A READ isEE0A WRITE setIsEE0A NOTIFY isEE0AChanged)
    Q_PROPERTY(QString versionno READ versionno NOTIFY versionChanged)
    // The pod's model from its version reply while the link is open, else
    // empty; the capabilities are PodCapabilities::toVariantMap() for it.
    Q_PROPERTY(QString podModel READ podModel NOTIFY podModelChanged)
    Q_PROPERTY(QVariantMap podCapabilities READ podCapabilities NOTIFY podModelChanged)

    Q_PROPERTY(bool isTracking READ isTracking WRITE setIsTracking NOTIFY isTrackingChanged)
    Q_PROPERTY(bool isManualFocus READ isManualFocus WRITE setIsManualFocus NOTIFY isManualFocusChanged)
    Q_PROPERTY(int moveSpeed READ moveSpeed WRITE setMoveSpeed NOTIFY moveSpeedChanged)
    Q_PROPERTY(int upgradeProgress READ upgradeProgress NOTIFY upgradeProgressChanged)
    // "serial", "online" or "" : the firmware update running now, whatever page shows it.
    Q_PROPERTY(QString upgradeRunning READ upgradeRunning NOTIFY upgradeRunningChanged)
    // The firmware update started last ("serial", "online", "") and its last
    // text since then: what the firmware page shows whenever it is built.
    Q_PROPERTY(QString upgradeKind READ upgradeKind NOTIFY upgradeReportChanged)
    Q_PROPERTY(QString upgradeMessage READ upgradeMessage NOTIFY upgradeReportChanged)

    Q_PROPERTY(QString kvnIPAddress READ kvnIPAddress NOTIFY kvnIPAddressChanged FINAL)
    Q_PROPERTY(QString kvnGateWay READ kvnGateWay NOTIFY kvnIPAddressChanged FINAL)
    Q_PROPERTY(int kvnBitRateIndex READ kvnBitRateIndex NOTIFY kvnIPAddressChanged FINAL)
    Q_PROPERTY(int kvnResolutionIndex READ kvnResolutionIndex NOTIFY kvnIPAddressChanged FINAL)
    Q_PROPERTY(int kvnEncodeTypeIndex READ kvnEncodeTypeIndex NOTIFY kvnIPAddressChanged FINAL)

    Q_PROPERTY(int sbusPitchIndex READ sbusPitchIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusYawIndex READ sbusYawIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusKjgIndex READ sbusKjgIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusManualFocusIndex READ sbusManualFocusIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusDownIndex READ sbusDownIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusHomeIndex READ sbusHomeIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusPhotoIndex READ sbusPhotoIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusTargetIndex READ sbusTargetIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusHzhWcIndex READ sbusHzhWcIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusRcxZoomIndex READ sbusRcxZoomIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusLaserDistanceIndex READ sbusLaserDistanceIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusLaserLightIndex READ sbusLaserLightIndex NOTIFY sbusPitchIndexChanged FINAL)
    Q_PROPERTY(int sbusOsdIndex READ sbusOsdIndex NOTIFY sbusPitchIndexChanged FINAL)

public:
    enum ConnectionType { Serial = 0, TCP = 1 };
    // Registers the enumerators with the meta-object, so they can be turned into names and reached
    // from QML. The connectionType property itself is a QString, and typeName turns an enumerator
    // into text.
    Q_ENUM(ConnectionType)

signals:
    void connectionChanged(bool connected);
    // The outcome of the operator's connect (connectTCP, connectSerial).
    void connectFinished(bool ok, const QString &reason);
    void linkStateChanged();
    void reconnectChanged();
    void telemetryFreshnessChanged();
    void connectionTypeChanged(const QString &type);
    void sbusDataError(const QString &error);
    void messageChanged(const QString &message);
    void upgradeProgressChanged(int percent);
    void upgradeRunningChanged();
    void upgradeReportChanged();
    // A firmware update has ended: `kind` "serial" or "online".
    void upgradeFinished(const QString &kind, bool success);
    void attitudeChanged();
    void statusChanged();
    void zoomChanged();
    void trackingChanged();
    void targetChanged();
    void planeChanged();
    void versionChanged();
    void podModelChanged();
    void kvnIPAddressChanged();
    void sbusPitchIndexChanged();
    void isTrackingChanged();
    void isManualFocusChanged();
    void moveSpeedChanged();
    void isEE0AChanged();
    // After every telemetry reply, changed or not: the telemetry as it stands.
    void telemetryReceived(const PodReplies::Telemetry &telemetry);

public:
    explicit CMain(QObject *parent = nullptr);
    // Value members are destroyed after this destructor's body and before QObject deletes its
    // children. Whatever may still call into m_replies, the timer or the update objects must
    // therefore be shut down in the body, not left to parent ownership.
    ~CMain() override;

    // The settings file whose [Update] group the firmware updates read
    // (afresh at each start); without one, the default file.
    void setDeviceConfig(DeviceConfig *config) { m_config = config; }

    // Connection management (the property getters are plain methods). The
    // connects start an attempt and return true when it started; its
    // outcome is connectFinished.
    bool isConnected() const;
    QString connectionType() const;
    void setConnectionType(const QString &type);
    Q_INVOKABLE bool connectSerial(const QString &portName, int baudRate);
    Q_INVOKABLE bool connectSerial(const QString &portName);
    Q_INVOKABLE bool connectTCP(const QString &address, int port);
    // Ends the link, an attempt under way, or the retries after a loss.
    // Hides QObject::disconnect inside CMain; use QObject::disconnect there.
    Q_INVOKABLE void disconnect();
    // The connection box's text for `state` in Chinese or English.
    Q_INVOKABLE QString linkStateText(int state, bool english) const;
    Q_INVOKABLE QVariantList getAvailablePorts() const;
    // A fresh link of the same type; always announces the link closed.
    void resetConnection();

    // Firmware update over a serial port: the file at `filepath` to the
    // pod's bootloader on `portname`; a serial pod link lets go of its port
    // first. Progress in upgradeProgress, the outcome in message.
    Q_INVOKABLE void updateFirmwareByCom(const QString &portname, int baud, const QString &filepath);

    // Gimbal motion and zoom.
    Q_INVOKABLE void stopMove();
    // Invokable methods are looked up by name at run time. Renaming one, or changing its
    // parameters, still compiles in C++ but breaks QML callers only when the call is made. They
    // return void, so a caller learns nothing of the outcome from the call itself.
    Q_INVOKABLE void moveUp(int speed);
    Q_INVOKABLE void moveDown(int speed);
    Q_INVOKABLE void moveLeft(int speed);
    Q_INVOKABLE void moveRight(int speed);
    // The diagonal moves take one speed per axis, x first and then y. Both are plain ints, so
    // swapped arguments compile without complaint.
    Q_INVOKABLE void moveLeftUp(int xspeed, int yspeed);
    Q_INVOKABLE void moveLeftDown(int xspeed, int yspeed);
    Q_INVOKABLE void moveRightUp(int xspeed, int yspeed);
    Q_INVOKABLE void moveRightDown(int xspeed, int yspeed);
    Q_INVOKABLE void zoomIn(int speed);
    Q_INVOKABLE void zoomOut(int speed);
    Q_INVOKABLE void zoomStop();

    // Pointing and tracking.
    Q_INVOKABLE void pointmoveto(int x, int y);
    Q_INVOKABLE void pointtrack(int x, int y);
    Q_INVOKABLE void pointtrackstop();
    Q_INVOKABLE void targetCheckOpen();
    Q_INVOKABLE void targetCheckClose();

    // Photo and recording.
    Q_INVOKABLE void takePhoto();
    Q_INVOKABLE void startRecord();
    Q_INVOKABLE void stopRecord();

    // Gimbal modes.
    Q_INVOKABLE void modeYawFollow();
    Q_INVOKABLE void modeYawLock();
    Q_INVOKABLE void oneKeyDown();
    Q_INVOKABLE void oneKeyCenter();
    Q_INVOKABLE void yawCenterOnly();
    Q_INVOKABLE void pitchDownOnly();
    Q_INVOKABLE void modeFPV();
    Q_INVOKABLE void modeUpward();
    Q_INVOKABLE void modeDownward();

    // Picture and camera functions.
    Q_INVOKABLE void setHZH(int type);
    Q_INVOKABLE void setWC(int type);
    Q_INVOKABLE void continuousDistanceOpen();
    Q_INVOKABLE void continuousDistanceClose();
    Q_INVOKABLE void setRcxZoomTo(int value);
    Q_INVOKABLE void osdOpen();
    Q_INVOKABLE void osdClose();
    Q_INVOKABLE void trackAutoZoomOpen();
    Q_INVOKABLE void trackAutoZoomClose();
    Q_INVOKABLE void laserLightOpen();
    Q_INVOKABLE void laserLightClose();
    Q_INVOKABLE void electronicZoomOpen();
    Q_INVOKABLE void electronicZoomClose();
    Q_INVOKABLE void clearFrogOpen();
    Q_INVOKABLE void clearFrogClose();
    Q_INVOKABLE void manualFocusOpen();
    Q_INVOKABLE void manualFocusClose();
    Q_INVOKABLE void manualFocusNear();
    Q_INVOKABLE void manualFocusFar();
    Q_INVOKABLE void manualFocusStop();

    // Queries and settings.
    Q_INVOKABLE void querySbusData();
    Q_INVOKABLE void queryVersion();
    Q_INVOKABLE void setKjgZoomTo(int value);
    Q_INVOKABLE void setFrequency(int value);
    Q_INVOKABLE void setProtocl(int type);
    Q_INVOKABLE void rtspRecovery();
    Q_INVOKABLE void queryKVN();
    Q_INVOKABLE void gimbalSetOn();
    Q_INVOKABLE void gimbalSetOff();
    Q_INVOKABLE void gimbalSetReboot();
    Q_INVOKABLE void setFrameSize(int index);
    Q_INVOKABLE void adjust_left(int size);
    Q_INVOKABLE void adjust_right(int size);
    Q_INVOKABLE void adjust_up(int size);
    Q_INVOKABLE void adjust_down(int size);

    // Long frames.
    Q_INVOKABLE void setSbus(const QVariantList &sbus_channels);
    Q_INVOKABLE void setTime();
    Q_INVOKABLE void gimbalSetToPitchYaw(int pitch, int yaw);
    Q_INVOKABLE void setKVN(const QVariantList &kvn_channels);

    // Positions for a map view; a snapshot of the telemetry properties.
    Q_INVOKABLE QJsonObject getMapData() const;

    // Online firmware update: relay between the pod's USB bootloader and
    // the upgrade server (group "Update" of device_config.ini).
    Q_INVOKABLE void beginUpdate();
    Q_INVOKABLE void completeUpdate();
    // Closes the pod link ahead of the online update; when it was open (or
    // trying to open) it is opened again on the same target once the update
    // ends, whichever way, or is reset.
    Q_INVOKABLE void closeLinkForUpdate();
    // A link closed for the update waits to be reopened.
    bool linkAwaitsReopen() const { return m_reopen.pending; }

    // Property accessors.
    QString message() const { return m_message; }
    void setMessage(const QString &text);
    LinkSession::State linkState() const { return m_session.state(); }
    bool podAnswering() const { return m_session.podAnswering(); }
    bool connecting() const { return m_session.isConnecting(); }
    QDateTime nextReconnectAt() const { return m_session.nextRetryAt(); }
    int reconnectDelayMs() const { return m_session.retryDelayMs(); }
    bool telemetryStale() const { return m_telemetry.stale(); }
    int telemetryAge() const { return m_telemetry.ageSeconds(); }
    const LinkSession &session() const { return m_session; }
    const TelemetryModel &telemetryModel() const { return m_telemetry; }
    double yaw() const { return m_telemetry.value().yaw; }
    double pitch() const { return m_telemetry.value().pitch; }
    double roll() const { return m_telemetry.value().roll; }
    bool recording() const { return m_telemetry.value().recording; }
    QString workMode() const { return m_telemetry.value().workMode; }
    double zoom() const { return m_telemetry.value().zoom; }
    double zoomint() const { return double(m_telemetry.value().zoomStep); }
    bool tracking() const { return m_telemetry.value().tracking; }
    double targetLatitude() const { return m_telemetry.value().targetLatitude; }
    double targetLongitude() const { return m_telemetry.value().targetLongitude; }
    int targetAltitude() const { return m_telemetry.value().targetAltitude; }
    double laserdistance() const { return m_telemetry.value().laserDistance; }
    double planeLatitude() const { return m_telemetry.value().planeLatitude; }
    double planeLongitude() const { return m_telemetry.value().planeLongitude; }
    int planeAltitude() const { return m_telemetry.value().planeAltitude; }
    double planeYaw() const { return m_telemetry.value().planeYaw; }
    bool isEE0A() const { return m_isEE0A; }
    void setIsEE0A(bool value);
    QString versionno() const { return m_versionno; }
    QString podModel() const { return isConnected() ? m_podModel : QString(); }
    QVariantMap podCapabilities() const { return PodCapabilities(podModel()).toVariantMap(); }
    bool isTracking() const { return m_isTracking; }
    void setIsTracking(bool value);
    bool isManualFocus() const { return m_isManualFocus; }
    void setIsManualFocus(bool value);
    int moveSpeed() const { return m_moveSpeed; }
    void setMoveSpeed(int value);
    int upgradeProgress() const { return m_upgradeProgress; }
    QString upgradeRunning() const { return kindName(m_firmware.running()); }
    QString upgradeKind() const { return kindName(m_firmware.lastKind()); }
    QString upgradeMessage() const { return m_firmware.lastMessage().text(); }
    // The local path of the firmware file dialog's address.
    Q_INVOKABLE QString firmwarePathFromUrl(const QString &url) const;
    QString kvnIPAddress() const { return m_kvn.ipAddress; }
    QString kvnGateWay() const { return m_kvn.gateway; }
    int kvnBitRateIndex() const { return m_kvn.bitRateIndex; }
    int kvnResolutionIndex() const { return m_kvn.resolutionIndex; }
    int kvnEncodeTypeIndex() const { return m_kvn.encodeTypeIndex; }
    int sbusPitchIndex() const { return m_sbusIndex[0]; }
    int sbusYawIndex() const { return m_sbusIndex[1]; }
    int sbusKjgIndex() const { return m_sbusIndex[2]; }
    int sbusManualFocusIndex() const { return m_sbusIndex[3]; }
    int sbusDownIndex() const { return m_sbusIndex[4]; }
    int sbusHomeIndex() const { return m_sbusIndex[5]; }
    int sbusPhotoIndex() const { return m_sbusIndex[6]; }
    int sbusTargetIndex() const { return m_sbusIndex[7]; }
    int sbusHzhWcIndex() const { return m_sbusIndex[8]; }
    int sbusRcxZoomIndex() const { return m_sbusIndex[9]; }
    int sbusLaserDistanceIndex() const { return m_sbusIndex[10]; }
    int sbusLaserLightIndex() const { return m_sbusIndex[11]; }
    int sbusOsdIndex() const { return m_sbusIndex[12]; }

public slots:
    void onShowMessage(const UpdateText &message);
    void updateProgress(int percent);

private slots:
    // Bytes as the link read them (the session cuts them into replies).
    void handleDataReceived(const QByteArray &data);
    void handleCommunicationError(const QString &error);
    void handleCommunicationConnectionChanged(bool connected);

protected:
    // A language change renders the firmware update's text on show again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void sendFrame(const QByteArray &frame);
    // The short command of PodCommands' table named `name`.
    void sendCommand(const char *name, int first = 0, int second = 0);
    UpdateSettings updateSettings() const;
    void handleConnectFinished(bool ok, const QString &reason, bool automatic);
    void dispatchReply(const QByteArray &reply);
    void decodeSbusConfig(const QByteArray &reply);
    void decodeVersion(const QByteArray &reply);
    void decodeKvnSettings(const QByteArray &reply);

    LinkSession m_session;
    DeviceConfig *m_config = nullptr;
    bool m_isConnected = false;
    bool m_isDisconnecting = false;
    QString m_message;
    // What `m_message` says when a firmware update said it, kept as its
    // reason so that it follows the language; empty otherwise.
    UpdateText m_messageText;

    TelemetryModel m_telemetry;

    // Identity and configuration.
    QString m_versionno;
    QString m_podModel;
    PodReplies::KvnSettings m_kvn;
    int m_sbusIndex[PodProtocol::SbusFunctionCount] = {};

    // Written by the interface.
    bool m_isTracking = false;
    bool m_isManualFocus = false;
    int m_moveSpeed = 128;
    bool m_isEE0A = false;

    int m_upgradeProgress = 0;
    void reopenLinkAfterUpdate();
    // The link closed for the online update.
    struct {
        bool pending = false;
        LinkSession::Type type = LinkSession::Serial;
        QString address;
        int setting = 0;
    } m_reopen;

    static QString kindName(FirmwareUpdates::Kind kind);
    // The serial and the online firmware update.
    FirmwareUpdates m_firmware;
};
