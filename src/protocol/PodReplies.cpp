/*
 * Turns the bytes of a pod reply into numbers and display text. Fields are read through
 * unsignedAt(), which checks the bounds, and small helpers give them width and sign; the public
 * functions add scale, names and padding. Among the decoders only kvnSettings() asks for the kind
 * of reply, so for the others the caller must pick the one that fits.
 */
#include "PodReplies.h"

#include <QList>
#include <QStringList>

namespace PodReplies {

namespace {

quint32 unsignedAt(const QByteArray &reply, int offset, int width)
{
    if (offset < 0 || offset + width > reply.size())
        return 0;
    quint32 value = 0;
    // Goes from the last byte down, so the first one ends up lowest: 34 12 gives 0x1234.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(reply.at(offset + i));
    return value;
}

int u8(const QByteArray &r, int o) { return int(unsignedAt(r, o, 1)); }
int s8(const QByteArray &r, int o) { return int(qint8(quint8(unsignedAt(r, o, 1)))); }
int u16(const QByteArray &r, int o) { return int(unsignedAt(r, o, 2)); }
// Narrowing to 16 bits brings out the sign: F1 FF is 0xFFF1, which is -15 here but 65521 in u16().
int s16(const QByteArray &r, int o) { return int(qint16(quint16(unsignedAt(r, o, 2)))); }
qint32 s32(const QByteArray &r, int o) { return qint32(unsignedAt(r, o, 4)); }

// Tenths truncated toward zero to whole units: -15 -> -1, 19 -> 1.
int tenthsToInt(int raw) { return raw / 10; }

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// The position is the wire code less one, not the order of the names: code 4 is KV34. Moving an
// entry renames models.
const char *const Models[] = {
    "KV01", "KV02", "KV03", "KV34", "KV36", "KV04", "KV05", "KV06", "KV07", "KV08",
    "KV09", "KV37", "KV10", "KV38", "KV11", "KV12", "KV13", "KV39", "KV14", "KV42",
    "KV43", "KV15", "KV16", "KV44", "KV17", "KV18", "KV19", "KV20", "KV45", "KV21",
    "KV22", "KV23", "KV24", "KV46", "KV47", "KV25", "KV48", "KV26", "KV27", "KV28",
    "KV29", "KV30", "KV31", "KV41", "KVN",  "KV32",
};
static_assert(int(sizeof(Models) / sizeof(Models[0])) == ModelCount);

} // namespace

quint8 type(const QByteArray &reply)
{
    return quint8(u8(reply, 1));
}

QString workModeName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Follow");
    case 1: return QStringLiteral("Lock");
    case 2: return QStringLiteral("Down");
    default: return QStringLiteral("Unknown");
    }
}

Telemetry telemetry(const QByteArray &reply)
{
    Telemetry t;
    t.laserDistance = u16(reply, 3) * 0.1;
    t.roll = s16(reply, 5) * 0.1;
    t.pitch = s16(reply, 7) * 0.1;
    t.yaw = s16(reply, 9) * 0.1;
    t.zoomStep = u8(reply, 11);
    t.tracking = u8(reply, 12) == 1;
    t.targetLatitude = s32(reply, 13) * 0.0000001;
    t.targetLongitude = s32(reply, 17) * 0.0000001;
    t.targetAltitude = tenthsToInt(s16(reply, 21));
    t.zoom = u16(reply, 23) * 0.1;
    t.recording = u8(reply, 25) == 1;
    t.workMode = workModeName(u8(reply, 27));
    // Shorter kinds leave the plane fields at 0: in a 37-byte reply this one would need bytes 36
    // to 39, so not even the checksum at 36 is taken for data.
    t.planeLatitude = s32(reply, 36) * 0.0000001;
    t.planeLongitude = s32(reply, 40) * 0.0000001;
    t.planeAltitude = tenthsToInt(s16(reply, 44));
    t.planeYaw = s16(reply, 46) * 0.1;
    return t;
}

QString modelName(int code)
{
    if (code < 1 || code > ModelCount)
        return QStringLiteral("null");
    return QString::fromLatin1(Models[code - 1]);
}

QString versionText(const QByteArray &reply)
{
    const int letterCode = u8(reply, 3);
    const QString letter = letterCode == 0   ? QStringLiteral("T")
                           : letterCode == 1 ? QStringLiteral("F")
                                             : QStringLiteral("C");
    // Bytes 0, 4, 1, 2, 3, 4, 5 from offset 3 on give "T-KV34-0102030405".
    QString text = letter + QLatin1Char('-') + modelName(s8(reply, 4)) + QLatin1Char('-');
    for (int i = 5; i <= 9; ++i)
        text += twoDigits(s8(reply, i));
    return text;
}

QString versionModel(const QByteArray &reply)
{
    return modelName(s8(reply, 4));
}

QList<int> sbusChannels(const QByteArray &reply, int count)
{
    QList<int> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i)
        channels.append(u8(reply, 3 + i));
    return channels;
}

QString addressText(const QByteArray &reply, int offset)
{
    QStringList parts;
    for (int i = 0; i < PodProtocol::AddressFieldCount; ++i)
        parts.append(twoDigits(u8(reply, offset + i)));
    return parts.join(QLatin1Char('.'));
}

KvnSettings kvnSettings(const QByteArray &reply)
{
    KvnSettings s;
    s.ipAddress = addressText(reply, 3);
    // The other kind is 8 bytes long with its checksum at offset 7, which would otherwise be read
    // as a bit rate.
    if (type(reply) == PodProtocol::KvnSettingsType) {
        // Codes count from 1 on the wire and indexes from 0, so code 0 gives -1, the same as the
        // default.
        s.bitRateIndex = s8(reply, 7) - 1;
        s.resolutionIndex = s8(reply, 8) - 1;
        s.encodeTypeIndex = s8(reply, 9) - 1;
        s.gateway = addressText(reply, 10);
    }
    return s;
}

} // namespace PodReplies
