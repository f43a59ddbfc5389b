/*
 * Simulates the pod's behaviour: commands change its state, time moves it, and telemetry is a
 * snapshot of the result. Bytes are cut into pieces, applyPieces sends good frames through
 * handleFrame to apply, and the answers to queries are collected for the caller. Movement commands
 * only set rates or a slew target; advance turns them into angles and zoom steps as the caller
 * reports elapsed seconds. updateDerived then recomputes the laser distance and positions from the
 * angles, so it has to follow changes to them.
 */
#include "PodSimulator.h"

#include "PodProtocol.h"

#include <QtMath>

#include <cmath>

namespace {

// Brings an angle into -180 up to but not including 180. For 190, fmod(370, 360) is 10 and the
// result is -170; 180 itself becomes -180. fmod keeps the sign of its first argument, hence the
// correction for negative results.
double wrapYaw(double yaw)
{
    double wrapped = std::fmod(yaw + 180.0, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    return wrapped - 180.0;
}

double clampPitch(double pitch)
{
    return qBound(PodSimulator::MinPitch, pitch, PodSimulator::MaxPitch);
}

// Moves `value` toward `target` by at most `step`.
double approach(double value, double target, double step)
{
    // Returning the target itself, not a sum close to it, is what lets advance compare the pitch
    // for equality.
    if (std::abs(target - value) <= step)
        return target;
    return value + (target > value ? step : -step);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

PodSimulator::PodSimulator(QObject *parent)
    : QObject(parent)
{
    // Channels 1..13 for the thirteen SBUS functions, the rest unassigned.
    m_sbus = QByteArray(PodProtocol::SbusChannelCount, '\0');
    for (int i = 0; i < PodProtocol::SbusFunctionCount; ++i)
        m_sbus[i] = char(i + 1);
    // 192.168.1.10, codes 1/1/1, gateway 192.168.1.1.
    m_kvn = QByteArray::fromHex("c0a8010a010101c0a80101");
    // Fills the positions, so that telemetry is complete even before the first command or advance.
    updateDerived();
}

QList<QByteArray> PodSimulator::handleBytes(QByteArray &pending, const QByteArray &data)
{
    return applyPieces(PodFrameCutter::feed(pending, data));
}

QList<QByteArray> PodSimulator::handleBytes(const QByteArray &data)
{
    // Uses the simulator's own buffer and so suits a single byte source; several senders need the
    // overload with a buffer for each.
    return handleBytes(m_pending, data);
}

QList<QByteArray> PodSimulator::flushPending(QByteArray &pending)
{
    if (pending.isEmpty())
        return {};
    return applyPieces(PodFrameCutter::feed(pending, QByteArray(), true));
}

QList<QByteArray> PodSimulator::applyPieces(const QList<PodFrameCutter::Piece> &pieces)
{
    QList<QByteArray> replies;
    for (const PodFrameCutter::Piece &piece : pieces) {
        switch (piece.kind) {
        case PodFrameCutter::Piece::ShortFrame:
        case PodFrameCutter::Piece::LongFrame: {
            // An empty array means no reply, so the list holds only real answers, in the order of
            // their queries.
            const QByteArray reply = handleFrame(piece.bytes);
            if (!reply.isEmpty())
                replies.append(reply);
            break;
        }
        case PodFrameCutter::Piece::BadChecksum:
            emit logLine(QStringLiteral("bad checksum, dropped: ") + hex(piece.bytes));
            break;
        case PodFrameCutter::Piece::Garbage:
            emit logLine(QStringLiteral("garbage, dropped %1 bytes: %2").arg(piece.bytes.size()).arg(hex(piece.bytes)));
            break;
        }
    }
    return replies;
}

QByteArray PodSimulator::handleFrame(const QByteArray &frame)
{
    const PodCommand command = PodCommand::decode(frame);
    // Logged before the checks below, so unknown and ignored commands show up too.
    emit logLine(command.describe());
    if (command.method == PodCommand::Unknown)
        return {};
    if (command.address != 0x01) {
        emit logLine(QStringLiteral("  not for this pod (address 1), ignored"));
        return {};
    }
    return apply(command);
}

// Carries out one command. Queries return their reply at once, since they change nothing; other
// commands leave the switch, refresh the derived values and return an empty array.
QByteArray PodSimulator::apply(const PodCommand &command)
{
    const int d1 = command.data1;
    const int d2 = command.data2;
    switch (command.method) {
    case PodCommand::StopMove:
        m_yawRate = m_pitchRate = 0.0;
        m_slewing = false;
        break;
    // Up and right are positive. MoveLeftDown with d1 = 20 and d2 = 10 therefore asks for yaw
    // speed -20 and pitch speed -10.
    case PodCommand::MoveUp: startMove(0, d2); break;
    case PodCommand::MoveDown: startMove(0, -d2); break;
    case PodCommand::MoveLeft: startMove(-d1, 0); break;
    case PodCommand::MoveRight: startMove(d1, 0); break;
    case PodCommand::MoveLeftUp: startMove(-d1, d2); break;
    case PodCommand::MoveLeftDown: startMove(-d1, -d2); break;
    case PodCommand::MoveRightUp: startMove(d1, d2); break;
    case PodCommand::MoveRightDown: startMove(d1, -d2); break;
    case PodCommand::ZoomIn:
    case PodCommand::ZoomOut:
        m_zoomDirection = command.method == PodCommand::ZoomIn ? 1 : -1;
        // Steps per second: d1 = 3 gives 4, and 9 or more gives the ceiling of 10.
        m_zoomRate = qMin(10.0, 1.0 + d1);
        // Starts from the whole step, dropping any fraction left by an earlier zoom.
        m_zoomPosition = m_state.zoomStep;
        break;
    case PodCommand::ZoomStop:
        m_zoomDirection = 0;
        break;
    case PodCommand::PointMoveTo:
    case PodCommand::PointTrack: {
        // The picture spans 60 x 34 degrees at zoom 1, less when zoomed in.
        const double hfov = 60.0 / m_state.zoomFactor;
        const double vfov = 34.0 / m_state.zoomFactor;
        // d1 and d2 are picture coordinates from 0 to 255 with the centre at 127.5. At zoom 1, d1
        // = 255 turns 30 degrees right and d2 = 255 tilts 17 degrees down, as d2 grows downward;
        // at zoom factor 2 both halve.
        slewTo(m_state.pitch - (d2 - 127.5) / 255.0 * vfov, m_state.yaw + (d1 - 127.5) / 255.0 * hfov);
        if (command.method == PodCommand::PointTrack)
            m_state.tracking = true;
        break;
    }
    case PodCommand::PointTrackStop: m_state.tracking = false; break;
    case PodCommand::TakePhoto: ++m_photos; break;
    case PodCommand::StartRecord: m_state.recording = true; break;
    case PodCommand::StopRecord: m_state.recording = false; break;
    case PodCommand::ModeYawFollow: m_state.workMode = 0; break;
    case PodCommand::ModeYawLock: m_state.workMode = 1; break;
    case PodCommand::OneKeyDown:
    case PodCommand::ModeDownward:
        m_state.workMode = 2;
        slewTo(-90.0, 0.0);
        break;
    case PodCommand::OneKeyCenter:
        m_state.workMode = 0;
        slewTo(0.0, 0.0);
        break;
    case PodCommand::YawCenterOnly: slewTo(m_state.pitch, 0.0); break;
    case PodCommand::PitchDownOnly: slewTo(-90.0, m_state.yaw); break;
    case PodCommand::ModeFPV:
        m_state.workMode = 3;
        slewTo(0.0, 0.0);
        break;
    case PodCommand::ModeUpward:
        m_state.workMode = 4;
        slewTo(MaxPitch, m_state.yaw);
        break;
    case PodCommand::ContinuousDistanceOpen: m_laserOn = true; break;
    case PodCommand::ContinuousDistanceClose: m_laserOn = false; break;
    case PodCommand::SetRcxZoomTo: m_thermalZoomStep = d1; break;
    case PodCommand::SetKjgZoomTo:
        // A zoom still running would move away from the requested step at the next advance.
        m_zoomDirection = 0;
        setZoomStep(d1);
        break;
    case PodCommand::SetFrequency:
        // A rate out of range is refused here, whereas setTelemetryRate would clamp it: 20 leaves
        // the old rate in place and does not become 10.
        if (d1 >= 1 && d1 <= 10)
            setTelemetryRate(d1);
        else
            emit logLine(QStringLiteral("  rate %1 out of 1..10, kept %2 per second").arg(d1).arg(m_rate));
        break;
    case PodCommand::SetProtocl:
        if (d1 <= 2)
            setTelemetryLayout(PodReplyEncoder::TelemetryLayout(d1));
        else
            emit logLine(QStringLiteral("  protocol %1 unknown, kept %2").arg(d1).arg(int(m_layout)));
        break;
    case PodCommand::GimbalSetOn: m_gimbalOn = true; break;
    case PodCommand::GimbalSetOff:
        // Motion is cleared here because advance does not look at m_gimbalOn; startMove and slewTo
        // then refuse until the gimbal is on again.
        m_gimbalOn = false;
        m_yawRate = m_pitchRate = 0.0;
        m_slewing = false;
        break;
    case PodCommand::GimbalSetReboot:
        m_gimbalOn = true;
        m_yawRate = m_pitchRate = 0.0;
        m_slewing = false;
        m_zoomDirection = 0;
        // The angles jump to zero without a slew. Recording, the laser, the telemetry settings and
        // the stored SBUS and KVN data survive the reboot.
        m_state.pitch = m_state.yaw = 0.0;
        m_state.tracking = false;
        m_state.workMode = 0;
        setZoomStep(0);
        break;
    case PodCommand::AdjustLeft:
    case PodCommand::AdjustRight:
    case PodCommand::AdjustUp:
    case PodCommand::AdjustDown: {
        if (!m_gimbalOn)
            break;
        // Nudges by 0.1 or 1 degree at once. A slew in progress stays in force, so a nudge during
        // it is absorbed on the way to the target.
        const double step = d2 == 0 ? 0.1 : 1.0;
        if (command.method == PodCommand::AdjustLeft)
            m_state.yaw = wrapYaw(m_state.yaw - step);
        else if (command.method == PodCommand::AdjustRight)
            m_state.yaw = wrapYaw(m_state.yaw + step);
        else if (command.method == PodCommand::AdjustUp)
            m_state.pitch = clampPitch(m_state.pitch + step);
        else
            m_state.pitch = clampPitch(m_state.pitch - step);
        break;
    }
    case PodCommand::QueryVersion:
        return PodReplyEncoder::versionReply(m_letter, m_model, m_versionNumbers);
    case PodCommand::QuerySbusData:
        return PodReplyEncoder::sbusReply(m_sbus);
    case PodCommand::QueryKVN:
        return PodReplyEncoder::kvnReply(m_kvn);
    case PodCommand::SetSbus: m_sbus = command.payload; break;
    case PodCommand::SetKVN: m_kvn = command.payload; break;
    case PodCommand::SetTime:
        // Skips the 8 characters of "setTime " and keeps the date and time, which ties this line
        // to the text format of describe().
        m_podTime = command.describe().mid(8);
        break;
    case PodCommand::GimbalSetToPitchYaw:
        slewTo(command.pitchDegrees(), command.yawDegrees());
        break;
    case PodCommand::EnterBootloader:
        emit logLine(QStringLiteral("  no bootloader in the simulator, ignored"));
        break;
    default:
        // Picture, focus, OSD and light settings have no effect on telemetry.
        break;
    }
    updateDerived();
    return {};
}

void PodSimulator::startMove(double yawSpeed, double pitchSpeed)
{
    if (!m_gimbalOn) {
        emit logLine(QStringLiteral("  gimbal is off, not moving"));
        return;
    }
    // The latest command wins: a manual move cancels a slew, and slewTo in turn clears the rates.
    m_slewing = false;
    m_yawRate = yawSpeed * DegreesPerSecondPerSpeed;
    m_pitchRate = pitchSpeed * DegreesPerSecondPerSpeed;
}

void PodSimulator::slewTo(double pitch, double yaw)
{
    if (!m_gimbalOn) {
        emit logLine(QStringLiteral("  gimbal is off, not moving"));
        return;
    }
    // Needed because advance looks at the rates first and would never reach the slew.
    m_yawRate = m_pitchRate = 0.0;
    m_slewing = true;
    // The limits are applied to the target because the slew branch of advance does not clamp the
    // pitch again.
    m_slewPitch = clampPitch(pitch);
    m_slewYaw = wrapYaw(yaw);
}

void PodSimulator::setZoomStep(int step)
{
    // Sets the step, the factor and the fractional position together. Step 0 is factor 1 and step
    // 4 is factor 5, so the factor never reaches 0 as a divisor in apply.
    m_state.zoomStep = qBound(0, step, MaxZoomStep);
    m_state.zoomFactor = 1.0 + m_state.zoomStep;
    m_zoomPosition = m_state.zoomStep;
}

void PodSimulator::advance(double seconds)
{
    // Two events within the same millisecond give 0 seconds.
    if (seconds <= 0.0)
        return;
    if (m_yawRate != 0.0 || m_pitchRate != 0.0) {
        // A move that reaches a pitch limit is held there with its rate still set, until another
        // command clears it.
        m_state.yaw = wrapYaw(m_state.yaw + m_yawRate * seconds);
        m_state.pitch = clampPitch(m_state.pitch + m_pitchRate * seconds);
    } else if (m_slewing) {
        // Both axes get the same step and move independently, so the one with less to travel
        // arrives first.
        const double step = SlewDegreesPerSecond * seconds;
        m_state.pitch = approach(m_state.pitch, m_slewPitch, step);
        // Yaw goes the short way round.
        const double yawError = wrapYaw(m_slewYaw - m_state.yaw);
        m_state.yaw = wrapYaw(m_state.yaw + approach(0.0, yawError, step));
        // Yaw passes through wrapYaw and may miss its target by a rounding error, so it is
        // compared with a tolerance and then set exactly.
        if (m_state.pitch == m_slewPitch && std::abs(wrapYaw(m_slewYaw - m_state.yaw)) < 1e-9) {
            m_state.yaw = m_slewYaw;
            m_slewing = false;
        }
    }
    if (m_zoomDirection != 0) {
        m_zoomPosition = qBound(0.0, m_zoomPosition + m_zoomDirection * m_zoomRate * seconds, double(MaxZoomStep));
        // Only whole steps are shown. The small addition keeps a position of 2.9999999999 from
        // reading as 2. Zooming out from 3 shows 2 as soon as the position falls below 3, for
        // example at 2.9.
        const int step = int(std::floor(m_zoomPosition + 1e-9));
        m_state.zoomStep = step;
        m_state.zoomFactor = 1.0 + step;
    }
    updateDerived();
}

void PodSimulator::updateDerived()
{
    // The target is where the line of sight meets flat ground, at most
    // MaxRange away; looking at or above the horizon there is no echo.
    const double depression = -m_state.pitch;
    double ground = MaxRange;
    double slant = 0.0;
    // Half a degree or less below the horizon also counts as no echo, which keeps the sine away
    // from zero. At 30 degrees down the sine is 0.5, so the slant is twice the height, unless
    // MaxRange is shorter.
    if (depression > 0.5) {
        const double rad = qDegreesToRadians(depression);
        slant = qMin(MaxRange, HeightAboveGround / std::sin(rad));
        ground = slant * std::cos(rad);
    }
    // Switching the laser off zeroes only the distance; the target position is still computed.
    m_state.laserDistance = m_laserOn ? slant : 0.0;
    const double yawRad = qDegreesToRadians(m_state.yaw);
    const double metresPerDegree = 111320.0;
    // Yaw 0 points north and 90 east. 1113.2 m north adds 0.01 degrees of latitude; a degree of
    // longitude is shorter by the cosine of the latitude, hence the extra divisor below.
    m_state.targetLatitude = HomeLatitude + ground * std::cos(yawRad) / metresPerDegree;
    m_state.targetLongitude = HomeLongitude
        + ground * std::sin(yawRad) / (metresPerDegree * std::cos(qDegreesToRadians(HomeLatitude)));
    m_state.targetAltitude = GroundAltitude;
    // The aircraft stays over the home point facing north, which is why the gimbal yaw can serve
    // directly as a bearing above.
    m_state.planeLatitude = HomeLatitude;
    m_state.planeLongitude = HomeLongitude;
    m_state.planeAltitude = GroundAltitude + HeightAboveGround;
    m_state.planeYaw = 0.0;
}

PodState PodSimulator::state() const
{
    return m_state;
}

QByteArray PodSimulator::telemetryFrame() const
{
    return PodReplyEncoder::telemetry(m_state, m_layout);
}

void PodSimulator::setTelemetryRate(int perSecond)
{
    perSecond = qBound(1, perSecond, 10);
    // An unchanged rate emits nothing, so repeating the command does not restart the server's
    // telemetry timer.
    if (perSecond == m_rate)
        return;
    // Stored before the signal, because the server's slot reads the rate back from the simulator.
    m_rate = perSecond;
    emit telemetryRateChanged(m_rate);
}

void PodSimulator::setTelemetryLayout(PodReplyEncoder::TelemetryLayout layout)
{
    if (layout == m_layout)
        return;
    // Takes effect with the next telemetryFrame(), which reads the layout on each call.
    m_layout = layout;
    emit telemetryLayoutChanged(m_layout);
}
