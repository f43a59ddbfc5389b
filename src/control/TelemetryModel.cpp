/*
 * Keeps the latest telemetry and judges its freshness with one elapsed clock and two timers. A
 * reply passes from update() through merged() into m_shown, emitChanged() compares the result with
 * a copy taken before, and refreshFreshness() ends the round. Replies, link changes and the stale
 * timer all meet in refreshFreshness(), which alone starts or stops the age ticker and records
 * m_wasStale.
 */
#include "TelemetryModel.h"

namespace P = PodProtocol;

namespace {

// Doubles decoded from the pod count as changed by Qt's fuzzy comparison.
bool same(double a, double b)
{
    // The tolerance is relative, so against an exact 0 any other value counts as a change.
    return qFuzzyCompare(a, b);
}

} // namespace

TelemetryModel::TelemetryModel(QObject *parent) : QObject(parent)
{
    m_staleTimer.setSingleShot(true);
    m_staleTimer.setInterval(StaleAfterMs);
    connect(&m_staleTimer, &QTimer::timeout, this, &TelemetryModel::refreshFreshness);
    m_ageTicker.setInterval(AgeTickMs);
    // Wired straight to the signal, because refreshFreshness() stays silent while staleness does
    // not change, yet the age goes on growing.
    connect(&m_ageTicker, &QTimer::timeout, this, &TelemetryModel::freshnessChanged);
}

PodReplies::Telemetry TelemetryModel::merged(PodReplies::Telemetry shown, const PodReplies::Telemetry &decoded,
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
    // Any other type leaves these three as they were shown, so a reply without them does not reset
    // them.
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

void TelemetryModel::update(const QByteArray &reply, bool withPlane)
{
    // Copied before the merge overwrites m_shown, as emitChanged() needs the old values.
    const PodReplies::Telemetry before = m_shown;
    m_shown = merged(m_shown, PodReplies::telemetry(reply), PodReplies::type(reply), withPlane);
    m_sinceLast.start();
    m_staleTimer.start();
    emitChanged(before);
    refreshFreshness();
}

// Each signal once its group is stored, in the order the fields come.
void TelemetryModel::emitChanged(const PodReplies::Telemetry &a)
{
    const PodReplies::Telemetry &b = m_shown;
    if (!same(a.yaw, b.yaw) || !same(a.pitch, b.pitch) || !same(a.roll, b.roll))
        emit attitudeChanged();
    if (a.recording != b.recording || a.workMode != b.workMode)
        emit statusChanged();
    if (!same(a.zoom, b.zoom) || a.zoomStep != b.zoomStep)
        emit zoomChanged();
    if (a.tracking != b.tracking)
        emit trackingChanged();
    if (!same(a.targetLatitude, b.targetLatitude) || !same(a.targetLongitude, b.targetLongitude)
        || !same(a.laserDistance, b.laserDistance) || a.targetAltitude != b.targetAltitude)
        emit targetChanged();
    if (!same(a.planeLatitude, b.planeLatitude) || !same(a.planeLongitude, b.planeLongitude)
        || a.planeAltitude != b.planeAltitude || !same(a.planeYaw, b.planeYaw))
        emit planeChanged();
}

void TelemetryModel::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    refreshFreshness();
}

bool TelemetryModel::stale() const
{
    // isValid() must come before elapsed(), which is undefined on a clock never started.
    return !m_live || !m_sinceLast.isValid() || m_sinceLast.elapsed() >= StaleAfterMs;
}

int TelemetryModel::ageSeconds() const
{
    // Rounds down: 2999 ms gives 2.
    return m_sinceLast.isValid() ? int(m_sinceLast.elapsed() / 1000) : -1;
}

void TelemetryModel::refreshFreshness()
{
    const bool isStale = stale();
    if (isStale && m_sinceLast.isValid()) {
        // Starting an active timer begins its interval anew, so repeated calls would put off the
        // next tick.
        if (!m_ageTicker.isActive())
            m_ageTicker.start();
    } else {
        m_ageTicker.stop();
    }
    // m_wasStale begins true, so going live before the first telemetry emits nothing.
    if (isStale != m_wasStale) {
        m_wasStale = isStale;
        emit freshnessChanged();
    }
}
