#pragma once

#include <QByteArray>
#include <QtGlobal>

// Test-side builders of pod replies, written from the reply layouts rather
// than with the controller's own code.

// Appends the long-frame checksum: low 8 bits of the sum of all bytes.
inline QByteArray withSum(QByteArray bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    bytes.append(char(sum & 0xFF));
    return bytes;
}

inline QByteArray withSum(const char *hex)
{
    return withSum(QByteArray::fromHex(hex));
}

inline void putLE(QByteArray &bytes, int offset, qint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Raw field values of a telemetry reply; the defaults equal the
// controller's initial state (zoom step 1, factor 1.0, work mode unknown).
struct Tele
{
    int laser = 0, roll = 0, pitch = 0, yaw = 0;
    int step = 1, track = 0;
    qint32 lat = 0, lon = 0;
    int alt = 0, zoom = 10, rec = 0, mode = 3;
    qint32 planeLat = 0, planeLon = 0;
    int planeAlt = 0, planeYaw = 0;
};

// Type 0x01 (29 bytes), 0x03 (37) or 0x0A (49) with the fields at their offsets.
inline QByteArray telemetry(quint8 type, const Tele &t)
{
    const int length = type == 0x01 ? 29 : type == 0x03 ? 37 : 49;
    QByteArray b(length - 1, '\0');
    b[0] = char(0xEE);
    b[1] = char(type);
    b[2] = char(length);
    putLE(b, 3, t.laser, 2);
    putLE(b, 5, t.roll, 2);
    putLE(b, 7, t.pitch, 2);
    putLE(b, 9, t.yaw, 2);
    putLE(b, 11, t.step, 1);
    putLE(b, 12, t.track, 1);
    putLE(b, 13, t.lat, 4);
    putLE(b, 17, t.lon, 4);
    putLE(b, 21, t.alt, 2);
    putLE(b, 23, t.zoom, 2);
    putLE(b, 25, t.rec, 1);
    putLE(b, 27, t.mode, 1);
    if (type == 0x0A) {
        putLE(b, 36, t.planeLat, 4);
        putLE(b, 40, t.planeLon, 4);
        putLE(b, 44, t.planeAlt, 2);
        putLE(b, 46, t.planeYaw, 2);
    }
    return withSum(b);
}
