#pragma once

#include "PodCommand.h"
#include "PodFrameCutter.h"
#include "PodReplyEncoder.h"
#include "PodState.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>

// The pod itself, without any I/O: takes command bytes, changes its state
// (gimbal angles, zoom, recording, mode, tracking, laser, settings) and
// returns the replies the sender is owed; advance() moves time on, which is
// what makes moves and zooms take effect; telemetryFrame() encodes the
// current state in the chosen layout.
//
// Motion: a move turns at 0.5 deg/s per speed unit (speed 255 = 127.5 deg/s)
// until stopMove; yaw wraps to -180..180, pitch is held in -120..30. Targets
// set by gimbalSetToPitchYaw, pointmoveto and the one-key commands are
// reached at 90 deg/s. Zoom runs through steps 0..29 (factor 1.0..30.0) at
// 1 + speed steps/s (at most 10) until zoomStop.
// Threading: a plain object of the thread that drives it; no locks.
class PodSimulator : public QObject
{
    Q_OBJECT

signals:
    // One line per decoded frame, rejected frame or noteworthy change.
    void logLine(const QString &line);
    void telemetryRateChanged(int perSecond);
    void telemetryLayoutChanged(PodReplyEncoder::TelemetryLayout layout);

public:
    static constexpr int MaxZoomStep = 29;
    static constexpr double MinPitch = -120.0;
    static constexpr double MaxPitch = 30.0;
    static constexpr double DegreesPerSecondPerSpeed = 0.5;
    static constexpr double SlewDegreesPerSecond = 90.0;
    // Where the aircraft is, and how high above the ground the pod flies.
    static constexpr double HomeLatitude = 22.5430;
    static constexpr double HomeLongitude = 113.9500;
    static constexpr double GroundAltitude = 50.0;
    static constexpr double HeightAboveGround = 120.0;
    static constexpr double MaxRange = 5000.0;

    explicit PodSimulator(QObject *parent = nullptr);

    // Cuts `data` after whatever `pending` holds from earlier reads of the
    // same sender, applies every frame and returns the replies for that
    // sender. `pending` keeps an incomplete frame for the next call.
    QList<QByteArray> handleBytes(QByteArray &pending, const QByteArray &data);
    // The same with a buffer of the simulator's own, for a single sender.
    QList<QByteArray> handleBytes(const QByteArray &data);
    // Treats whatever is still pending as complete: a stale partial frame is
    // dropped as garbage and any frame behind it is applied.
    QList<QByteArray> flushPending(QByteArray &pending);
    // Applies one accepted frame; returns its reply or an empty array.
    QByteArray handleFrame(const QByteArray &frame);

    // Moves time on by `seconds`: moves, slews and zooms progress.
    void advance(double seconds);

    PodState state() const;
    QByteArray telemetryFrame() const;

    int telemetryRate() const { return m_rate; }
    void setTelemetryRate(int perSecond);
    PodReplyEncoder::TelemetryLayout telemetryLayout() const { return m_layout; }
    void setTelemetryLayout(PodReplyEncoder::TelemetryLayout layout);

    // The version reply's contents.
    void setModel(int code) { m_model = code; }
    int model() const { return m_model; }
    void setVersionLetter(quint8 letter) { m_letter = letter; }
    void setVersionNumbers(const std::array<int, 5> &numbers) { m_versionNumbers = numbers; }

    QByteArray sbusChannels() const { return m_sbus; }
    QByteArray kvnSettings() const { return m_kvn; }
    bool laserOn() const { return m_laserOn; }
    bool gimbalOn() const { return m_gimbalOn; }
    int photoCount() const { return m_photos; }
    int thermalZoomStep() const { return m_thermalZoomStep; }
    QString podTime() const { return m_podTime; }

private:
    QList<QByteArray> applyPieces(const QList<PodFrameCutter::Piece> &pieces);
    QByteArray apply(const PodCommand &command);
    void startMove(double yawSpeed, double pitchSpeed);
    void slewTo(double pitch, double yaw);
    void setZoomStep(int step);
    void updateDerived();

    PodState m_state;
    QByteArray m_pending;

    double m_yawRate = 0.0;   // deg/s while a move is active
    double m_pitchRate = 0.0;
    bool m_slewing = false;
    double m_slewPitch = 0.0;
    double m_slewYaw = 0.0;
    int m_zoomDirection = 0;  // +1 in, -1 out, 0 still
    double m_zoomRate = 0.0;  // steps/s
    double m_zoomPosition = 0.0;

    bool m_laserOn = false;
    bool m_gimbalOn = true;
    int m_photos = 0;
    int m_thermalZoomStep = 0;
    QString m_podTime;

    int m_rate = 5;
    PodReplyEncoder::TelemetryLayout m_layout = PodReplyEncoder::TelemetryLayout::Type01;
    int m_model = 46;
    quint8 m_letter = 0;
    std::array<int, 5> m_versionNumbers{{1, 2, 3, 4, 5}};
    QByteArray m_sbus;
    QByteArray m_kvn;
};
