#pragma once

#include "PodState.h"

#include <QByteArray>
#include <QString>

#include <array>

// Encoders of the frames the pod sends: the three telemetry layouts and the
// version, SBUS and KVN replies. Fields are little-endian and scaled as the
// ground station decodes them (angles and distances x10, positions x1e7);
// values beyond a field's range are clamped rather than wrapped.
// Threading: pure functions, no state.
namespace PodReplyEncoder {

enum class TelemetryLayout {
    Type01 = 0, // EE 01 1D, 29 bytes (setProtocl 0)
    Type03 = 1, // EE 03 25, 37 bytes (setProtocl 1)
    Type0A = 2, // EE 0A 31, 49 bytes, with the aircraft block
};

int telemetryLength(TelemetryLayout layout);
QByteArray telemetry(const PodState &state, TelemetryLayout layout);

// Model name ("KV32") to its code (46), 0 for a name not in the table.
int modelCode(const QString &name);
// Code to model name, an empty text outside 1..46.
QString modelName(int code);

// letter: 0 "T", 1 "F", 2 "C"; numbers: the five version numbers.
QByteArray versionReply(quint8 letter, int model, const std::array<int, 5> &numbers);
// The 24 channel values, as setSbus sent them; missing entries are 0.
QByteArray sbusReply(const QByteArray &channels);
// The 11 bytes of setKVN: IP (4), bit-rate, resolution and encoding codes, gateway (4).
QByteArray kvnReply(const QByteArray &settings);

} // namespace PodReplyEncoder
