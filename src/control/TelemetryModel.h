#pragma once

#include "PodReplies.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The telemetry as the interface shows it: merges each telemetry reply into
// what is shown (recording, work mode and zoom factor come in type 0x01
// only, the aircraft block in type 0x0A only and only when asked for),
// announces each group of properties that changed, and tells how old the
// values are. They are stale while the pod is not answering, before the
// first telemetry, and when none has come for StaleAfterMs; while stale
// with values, freshnessChanged() ticks every AgeTickMs so an age can be
// shown.
// Threading: GUI thread; timers fire there. No locks.
class TelemetryModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int StaleAfterMs = 3000;
    static constexpr int AgeTickMs = 1000;

signals:
    void attitudeChanged();
    void statusChanged();
    void zoomChanged();
    void trackingChanged();
    void targetChanged();
    void planeChanged();
    void freshnessChanged();

public:
    explicit TelemetryModel(QObject *parent = nullptr);

    const PodReplies::Telemetry &value() const { return m_shown; }
    // Merges one telemetry reply; `withPlane` takes the aircraft block.
    void update(const QByteArray &reply, bool withPlane);
    // Whether the pod is answering; not live makes the values stale at once.
    void setLive(bool live);

    bool stale() const;
    // Whole seconds since the last telemetry, -1 before the first.
    int ageSeconds() const;
    // The interval of the age ticker while armed, -1 while idle.
    int armedAgeTickMs() const { return m_ageTicker.isActive() ? m_ageTicker.interval() : -1; }

    // `shown` with the fields a reply of `type` carries taken from `decoded`.
    static PodReplies::Telemetry merged(PodReplies::Telemetry shown, const PodReplies::Telemetry &decoded,
                                        quint8 type, bool withPlane);

private:
    void emitChanged(const PodReplies::Telemetry &before);
    void refreshFreshness();

    PodReplies::Telemetry m_shown;
    QElapsedTimer m_sinceLast; // invalid before the first telemetry
    bool m_live = false;
    bool m_wasStale = true;
    QTimer m_staleTimer;
    QTimer m_ageTicker;
};
