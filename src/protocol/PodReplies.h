#pragma once

#include "PodProtocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Field decoding of the pod's replies, from whole replies as cut by
// ReplyAssembler (offsets count from the 0xEE header; fields are
// little-endian). Reading stops at the end of the bytes given: a field that
// does not fit reads as 0, so no reply, however short, is read past.
// Which fields count for which kind, and when a change is announced, is the
// controller's business.
// Threading: pure functions, no state.
namespace PodReplies {

// The defaults are what a ground station shows before the first reply.
struct Telemetry
{
    double laserDistance = 0.0;
    double roll = 0.0;
    double pitch = 0.0;
    double yaw = 0.0;
    int zoomStep = 1;
    bool tracking = false;
    double targetLatitude = 0.0;
    double targetLongitude = 0.0;
    int targetAltitude = 0;
    // Meaningful in type 0x01 replies only.
    double zoom = 1.0;
    bool recording = false;
    QString workMode = QStringLiteral("Unknown");
    // Meaningful in type 0x0A replies only.
    double planeLatitude = 0.0;
    double planeLongitude = 0.0;
    int planeAltitude = 0;
    double planeYaw = 0.0;
};

struct KvnSettings
{
    QString ipAddress;
    int bitRateIndex = -1;
    int resolutionIndex = -1;
    int encodeTypeIndex = -1;
    QString gateway;
};

// Byte 1 of a reply, or 0 when there is none.
quint8 type(const QByteArray &reply);

Telemetry telemetry(const QByteArray &reply);
// 0 -> "Follow", 1 -> "Lock", 2 -> "Down", else "Unknown".
QString workModeName(int code);

// letter "-" model "-" five numbers of at least two digits each.
QString versionText(const QByteArray &reply);
// Number of pod models; codes run from 1 to ModelCount.
constexpr int ModelCount = 46;
// Name of model code 1..46, "null" for any other code.
QString modelName(int code);
// The model name a version reply carries (the second field of its text).
QString versionModel(const QByteArray &reply);

// Entry i is byte 3 + i, 0..255; `count` entries.
QList<int> sbusChannels(const QByteArray &reply, int count = PodProtocol::SbusChannelCount);

// Four bytes from `offset` as decimal parts of at least two digits joined by ".".
QString addressText(const QByteArray &reply, int offset);
// The EE 09 0F reply; the EE 08 08 reply fills ipAddress only.
KvnSettings kvnSettings(const QByteArray &reply);

} // namespace PodReplies
