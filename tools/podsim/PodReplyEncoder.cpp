/*
 * Builds the pod's outgoing frames from plain values. Telemetry is written into a zeroed buffer at
 * its final wire offsets, with scaled converting and put storing each multi-byte field; asReply
 * then cuts out the payload and has PodFrames::longFrame wrap it. The version, SBUS and KVN
 * replies skip that layout step and hand their payload to longFrame directly.
 */
#include "PodReplyEncoder.h"

#include "PodFrames.h"
#include "PodReplies.h"

#include <QtGlobal>

#include <cmath>
#include <limits>
#include <type_traits>

namespace PodReplyEncoder {

namespace {

// Multiplies, rounds to the nearest integer and clamps to the range of T. The limits are tested on
// the double, because converting an out-of-range double to an integer is undefined. As qint16 with
// factor 10, 12.34 gives 123 and 4000.0 gives 32767 instead of wrapping.
template<typename T>
T scaled(double value, double factor)
{
    const double raw = std::round(value * factor);
    if (!(raw == raw)) // NaN
        return T(0);
    if (raw <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (raw >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(raw);
}

template<typename T>
void put(QByteArray &bytes, int offset, T value)
{
    using U = std::make_unsigned_t<T>;
    // Shifting is done on the unsigned form, so negative values keep their two's complement bytes:
    // a qint16 of -5 is FFFB and goes out as FB FF.
    const U raw = U(value);
    for (int i = 0; i < int(sizeof(T)); ++i)
        bytes[offset + i] = char((raw >> (8 * i)) & 0xFF);
}

// A reply laid out at its wire offsets (header, type and length bytes left
// blank) becomes a long frame with its header, length and checksum.
QByteArray asReply(quint8 type, const QByteArray &laidOut)
{
    // Drops the three leading bytes and the checksum slot: a 29-byte layout leaves 25 payload
    // bytes.
    return PodFrames::longFrame(type, laidOut.mid(3, laidOut.size() - 4));
}

} // namespace

namespace {

quint8 telemetryType(TelemetryLayout layout)
{
    switch (layout) {
    case TelemetryLayout::Type01: return PodProtocol::Telemetry01Type;
    case TelemetryLayout::Type03: return PodProtocol::Telemetry03Type;
    case TelemetryLayout::Type0A: return PodProtocol::Telemetry0AType;
    }
    // Reached only by a layout value outside the three enumerators, such as one cast from an
    // integer.
    return PodProtocol::Telemetry01Type;
}

} // namespace

int telemetryLength(TelemetryLayout layout)
{
    return PodProtocol::replyLength(telemetryType(layout));
}

QByteArray telemetry(const PodState &state, TelemetryLayout layout)
{
    const int length = telemetryLength(layout);
    // The zero fill matters: offset 26, and 28 to 35 in the longer layouts, are not written below
    // and go out as 0.
    QByteArray frame(length, '\0');
    put<quint16>(frame, 3, scaled<quint16>(state.laserDistance, 10.0));
    put<qint16>(frame, 5, scaled<qint16>(state.roll, 10.0));
    put<qint16>(frame, 7, scaled<qint16>(state.pitch, 10.0));
    put<qint16>(frame, 9, scaled<qint16>(state.yaw, 10.0));
    frame[11] = char(qBound(0, state.zoomStep, 255));
    frame[12] = char(state.tracking ? 1 : 0);
    put<qint32>(frame, 13, scaled<qint32>(state.targetLatitude, 1e7));
    put<qint32>(frame, 17, scaled<qint32>(state.targetLongitude, 1e7));
    put<qint16>(frame, 21, scaled<qint16>(state.targetAltitude, 10.0));
    put<quint16>(frame, 23, scaled<quint16>(state.zoomFactor, 10.0));
    frame[25] = char(state.recording ? 1 : 0);
    frame[27] = char(qBound(0, state.workMode, 255));
    // Only this layout is long enough for offsets 36 to 47; the last byte, 48, is the checksum.
    if (layout == TelemetryLayout::Type0A) {
        put<qint32>(frame, 36, scaled<qint32>(state.planeLatitude, 1e7));
        put<qint32>(frame, 40, scaled<qint32>(state.planeLongitude, 1e7));
        put<qint16>(frame, 44, scaled<qint16>(state.planeAltitude, 10.0));
        put<qint16>(frame, 46, scaled<qint16>(state.planeYaw, 10.0));
    }
    return asReply(telemetryType(layout), frame);
}

int modelCode(const QString &name)
{
    // The controller's own table, so the simulator cannot drift from it.
    for (int code = 1; code <= PodReplies::ModelCount; ++code) {
        if (name.compare(PodReplies::modelName(code), Qt::CaseInsensitive) == 0)
            return code;
    }
    return 0;
}

QString modelName(int code)
{
    if (code < 1 || code > PodReplies::ModelCount)
        return QString();
    return PodReplies::modelName(code);
}

QByteArray versionReply(quint8 letter, int model, const std::array<int, 5> &numbers)
{
    QByteArray payload;
    payload.append(char(letter));
    payload.append(char(model & 0xFF));
    for (int number : numbers)
        payload.append(char(number & 0xFF));
    return PodFrames::longFrame(PodProtocol::VersionType, payload);
}

QByteArray sbusReply(const QByteArray &channels)
{
    QByteArray payload = channels.left(PodProtocol::SbusChannelCount);
    // left() has capped the size, so the padding count cannot be negative; a full list gets no
    // padding.
    payload.append(QByteArray(PodProtocol::SbusChannelCount - payload.size(), '\0'));
    return PodFrames::longFrame(PodProtocol::SbusMapType, payload);
}

QByteArray kvnReply(const QByteArray &settings)
{
    QByteArray payload = settings.left(PodProtocol::KvnFieldCount);
    payload.append(QByteArray(PodProtocol::KvnFieldCount - payload.size(), '\0'));
    return PodFrames::longFrame(PodProtocol::KvnSettingsType, payload);
}

} // namespace PodReplyEncoder
