/*
 * Turns a raw command frame for the pod into a PodCommand and prints it as one line of text.
 * decode() tells short frames from long ones, finds the method and keeps the data bytes or the
 * payload; name() and describe() later go from the method back to a text. Short commands are found
 * in one table used in both directions, so a new one needs just a row there. Long commands have no
 * row and need a case in decode(), name() and describe(). No state is kept between frames.
 */
#include "PodCommand.h"

#include "PodProtocol.h"

#include <QStringList>

namespace {

// How a short-frame entry prints its two data bytes: a name each, or none.
struct ShortEntry
{
    quint8 command;
    quint8 function;
    int data1Match; // -1: any; otherwise D1 selects the entry (adjust_...)
    PodCommand::Method method;
    const char *name;
    // A null name leaves the byte out of describe(). The position matters: moveLeft carries its
    // speed in the first byte, moveUp in the second.
    const char *data1Name;
    const char *data2Name;
};

// Searched from the top, first match wins, so a row with -1 would hide later rows with the same
// command and function. Each method occurs once, which makes the way back from method to row
// unambiguous. The move codes combine as bits: up 0x08 and left 0x04 give 0x0C for moveLeftUp,
// down 0x10 and right 0x02 give 0x12 for moveRightDown.
const ShortEntry ShortTable[] = {
    {0x00, 0x00, -1, PodCommand::StopMove, "stopMove", nullptr, nullptr},
    {0x00, 0x08, -1, PodCommand::MoveUp, "moveUp", nullptr, "speed"},
    {0x00, 0x10, -1, PodCommand::MoveDown, "moveDown", nullptr, "speed"},
    {0x00, 0x04, -1, PodCommand::MoveLeft, "moveLeft", "speed", nullptr},
    {0x00, 0x02, -1, PodCommand::MoveRight, "moveRight", "speed", nullptr},
    {0x00, 0x0C, -1, PodCommand::MoveLeftUp, "moveLeftUp", "xspeed", "yspeed"},
    {0x00, 0x14, -1, PodCommand::MoveLeftDown, "moveLeftDown", "xspeed", "yspeed"},
    {0x00, 0x0A, -1, PodCommand::MoveRightUp, "moveRightUp", "xspeed", "yspeed"},
    {0x00, 0x12, -1, PodCommand::MoveRightDown, "moveRightDown", "xspeed", "yspeed"},
    {0x00, 0x40, -1, PodCommand::ZoomIn, "zoomIn", "speed", nullptr},
    {0x00, 0x20, -1, PodCommand::ZoomOut, "zoomOut", "speed", nullptr},
    {0x00, 0x60, -1, PodCommand::ZoomStop, "zoomStop", nullptr, nullptr},
    {0x10, 0x00, -1, PodCommand::PointMoveTo, "pointmoveto", "x", "y"},
    {0x11, 0x00, -1, PodCommand::PointTrack, "pointtrack", "x", "y"},
    {0x11, 0x01, -1, PodCommand::PointTrackStop, "pointtrackstop", nullptr, nullptr},
    {0x11, 0x02, -1, PodCommand::TargetCheckOpen, "targetCheckOpen", nullptr, nullptr},
    {0x11, 0x03, -1, PodCommand::TargetCheckClose, "targetCheckClose", nullptr, nullptr},
    {0x12, 0x00, -1, PodCommand::TakePhoto, "takePhoto", nullptr, nullptr},
    {0x12, 0x01, -1, PodCommand::StartRecord, "startRecord", nullptr, nullptr},
    {0x12, 0x02, -1, PodCommand::StopRecord, "stopRecord", nullptr, nullptr},
    {0x13, 0x00, -1, PodCommand::ModeYawFollow, "modeYawFollow", nullptr, nullptr},
    {0x13, 0x01, -1, PodCommand::ModeYawLock, "modeYawLock", nullptr, nullptr},
    {0x13, 0x02, -1, PodCommand::OneKeyDown, "oneKeyDown", nullptr, nullptr},
    {0x13, 0x03, -1, PodCommand::OneKeyCenter, "oneKeyCenter", nullptr, nullptr},
    {0x13, 0x04, -1, PodCommand::YawCenterOnly, "yawCenterOnly", nullptr, nullptr},
    {0x13, 0x05, -1, PodCommand::PitchDownOnly, "pitchDownOnly", nullptr, nullptr},
    {0x13, 0x06, -1, PodCommand::ModeFPV, "modeFPV", nullptr, nullptr},
    {0x13, 0x07, -1, PodCommand::ModeUpward, "modeUpward", nullptr, nullptr},
    {0x13, 0x08, -1, PodCommand::ModeDownward, "modeDownward", nullptr, nullptr},
    {0x14, 0x00, -1, PodCommand::SetHZH, "setHZH", "type", nullptr},
    {0x15, 0x00, -1, PodCommand::SetWC, "setWC", "type", nullptr},
    {0x16, 0x01, -1, PodCommand::ContinuousDistanceOpen, "continuousDistanceOpen", nullptr, nullptr},
    {0x16, 0x02, -1, PodCommand::ContinuousDistanceClose, "continuousDistanceClose", nullptr, nullptr},
    {0x17, 0x00, -1, PodCommand::SetRcxZoomTo, "setRcxZoomTo", "value", nullptr},
    {0x19, 0x00, -1, PodCommand::OsdOpen, "osdOpen", nullptr, nullptr},
    {0x19, 0x01, -1, PodCommand::OsdClose, "osdClose", nullptr, nullptr},
    {0x1A, 0x00, -1, PodCommand::TrackAutoZoomOpen, "trackAutoZoomOpen", nullptr, nullptr},
    {0x1A, 0x01, -1, PodCommand::TrackAutoZoomClose, "trackAutoZoomClose", nullptr, nullptr},
    {0x1B, 0x00, -1, PodCommand::LaserLightOpen, "laserLightOpen", nullptr, nullptr},
    {0x1B, 0x01, -1, PodCommand::LaserLightClose, "laserLightClose", nullptr, nullptr},
    {0x1C, 0x00, -1, PodCommand::ElectronicZoomOpen, "electronicZoomOpen", nullptr, nullptr},
    {0x1C, 0x01, -1, PodCommand::ElectronicZoomClose, "electronicZoomClose", nullptr, nullptr},
    {0x1C, 0x05, -1, PodCommand::ClearFrogOpen, "clearFrogOpen", nullptr, nullptr},
    {0x1C, 0x06, -1, PodCommand::ClearFrogClose, "clearFrogClose", nullptr, nullptr},
    {0x1D, 0x00, -1, PodCommand::ManualFocusOpen, "manualFocusOpen", nullptr, nullptr},
    {0x1D, 0x01, -1, PodCommand::ManualFocusClose, "manualFocusClose", nullptr, nullptr},
    {0x1D, 0x02, -1, PodCommand::ManualFocusNear, "manualFocusNear", nullptr, nullptr},
    {0x1D, 0x03, -1, PodCommand::ManualFocusFar, "manualFocusFar", nullptr, nullptr},
    {0x1D, 0x04, -1, PodCommand::ManualFocusStop, "manualFocusStop", nullptr, nullptr},
    {0x1E, 0x00, -1, PodCommand::QuerySbusData, "querySbusData", nullptr, nullptr},
    {0x1E, 0x02, -1, PodCommand::QueryVersion, "queryVersion", nullptr, nullptr},
    {0x1F, 0x00, -1, PodCommand::SetKjgZoomTo, "setKjgZoomTo", "value", nullptr},
    {0x20, 0x00, -1, PodCommand::SetFrequency, "setFrequency", "value", nullptr},
    {0x20, 0x01, -1, PodCommand::SetProtocl, "setProtocl", "type", nullptr},
    {0x21, 0x00, -1, PodCommand::RtspRecovery, "rtspRecovery", nullptr, nullptr},
    {0x21, 0x01, -1, PodCommand::QueryKVN, "queryKVN", nullptr, nullptr},
    {0x22, 0x00, -1, PodCommand::GimbalSetOn, "gimbalSetOn", nullptr, nullptr},
    {0x22, 0x01, -1, PodCommand::GimbalSetOff, "gimbalSetOff", nullptr, nullptr},
    {0x22, 0x02, -1, PodCommand::GimbalSetReboot, "gimbalSetReboot", nullptr, nullptr},
    {0x24, 0x00, -1, PodCommand::SetFrameSize, "setFrameSize", "index", nullptr},
    {0x27, 0x00, 0x00, PodCommand::AdjustLeft, "adjust_left", nullptr, "size"},
    {0x27, 0x00, 0x01, PodCommand::AdjustRight, "adjust_right", nullptr, "size"},
    {0x27, 0x00, 0x02, PodCommand::AdjustUp, "adjust_up", nullptr, "size"},
    {0x27, 0x00, 0x03, PodCommand::AdjustDown, "adjust_down", nullptr, "size"},
    {0x28, 0x00, -1, PodCommand::EnterBootloader, "enterBootloader", nullptr, nullptr},
};

// The first data byte counts only for rows that ask for it: 0x27, 0x00 with 0x02 passes over
// adjust_left and adjust_right and returns adjust_up, while 0x04 finds nothing and gives null.
const ShortEntry *findShort(quint8 command, quint8 function, quint8 data1)
{
    for (const ShortEntry &entry : ShortTable) {
        if (entry.command == command && entry.function == function
            && (entry.data1Match < 0 || entry.data1Match == data1))
            return &entry;
    }
    return nullptr;
}

// The way back, for printing. Gives null for Unknown and for the long-frame methods, which have no
// row.
const ShortEntry *findShort(PodCommand::Method method)
{
    for (const ShortEntry &entry : ShortTable) {
        if (entry.method == method)
            return &entry;
    }
    return nullptr;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Pads to two digits: 7 becomes "07". A larger value is not cut, so 123 stays "123".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Reads four bytes starting at from, which the caller must know to be there. The cast to unsigned
// matters where char is signed: 0xC0 would print as -64 instead of 192.
QString addressText(const QByteArray &bytes, int from)
{
    QStringList parts;
    for (int i = from; i < from + 4; ++i)
        parts << QString::number(quint8(bytes.at(i)));
    return parts.join(QLatin1Char('.'));
}

// A signed 16-bit value in tenths of a degree, low byte first. Bytes 38 FF make 0xFF38, which is
// -200 and so -20.0 degrees. Each byte goes through quint8 first; a sign-extended low byte would
// overwrite the high one.
double angleAt(const QByteArray &payload, int offset)
{
    const qint16 raw = qint16(quint16(quint8(payload.at(offset))) | quint16(quint8(payload.at(offset + 1))) << 8);
    return raw / 10.0;
}

} // namespace

// Has no error result: a frame that matches nothing comes back without a method set here. Sizes
// are compared before any byte is read, which keeps the at() calls in range.
PodCommand PodCommand::decode(const QByteArray &frame)
{
    PodCommand command;
    // Kept whole because describe() prints the raw bytes of an unknown frame.
    command.frame = frame;
    namespace P = PodProtocol;
    if (frame.size() == P::ShortFrameSize && quint8(frame.at(0)) == P::ShortSync) {
        command.address = quint8(frame.at(1));
        command.data1 = quint8(frame.at(4));
        command.data2 = quint8(frame.at(5));
        // data1 must be filled before this lookup, since it picks among the adjust rows. Without a
        // match the address and data bytes are still returned.
        if (const ShortEntry *entry = findShort(quint8(frame.at(2)), quint8(frame.at(3)), command.data1))
            command.method = entry->method;
        return command;
    }
    // The third byte holds the length of the whole frame and must agree with the bytes received.
    // Being one byte, it can never match a frame longer than 255.
    if (frame.size() >= P::LongFrameOverhead && quint8(frame.at(0)) == P::LongHeader
        && quint8(frame.at(2)) == frame.size()) {
        // Filled before the type is checked, so a frame of unknown type still carries its payload.
        command.payload = frame.mid(3, frame.size() - P::LongFrameOverhead);
        const quint8 type = quint8(frame.at(1));
        // describe() and the angle getters read the payload at fixed offsets without checking its
        // size, so they depend on this comparison. setKVN, for example, reads up to payload byte
        // 10.
        if (P::commandLength(type) != frame.size())
            return command;
        switch (type) {
        case P::SbusMapLongType: command.method = SetSbus; break;
        case P::TimeLongType: command.method = SetTime; break;
        case P::AngleLongType: command.method = GimbalSetToPitchYaw; break;
        case P::KvnLongType: command.method = SetKVN; break;
        default: break;
        }
    }
    return command;
}

// Long commands are named here, all others by their table row; a method with neither gives
// "unknown".
QString PodCommand::name() const
{
    switch (method) {
    case Unknown: return QStringLiteral("unknown");
    case SetSbus: return QStringLiteral("setSbus");
    case SetTime: return QStringLiteral("setTime");
    case GimbalSetToPitchYaw: return QStringLiteral("gimbalSetToPitchYaw");
    case SetKVN: return QStringLiteral("setKVN");
    default: break;
    }
    const ShortEntry *entry = findShort(method);
    return entry ? QString::fromLatin1(entry->name) : QStringLiteral("unknown");
}

// Relies on the payload decode() has checked, so a command built by hand must bring a payload of
// the right size for its method.
QString PodCommand::describe() const
{
    switch (method) {
    case Unknown:
        return QStringLiteral("unknown frame ") + hex(frame);
    case SetSbus: {
        QStringList values;
        // Values are printed unsigned and in frame order, so the position in the list is the
        // payload offset.
        for (char byte : payload)
            values << QString::number(quint8(byte));
        return QStringLiteral("setSbus ") + values.join(QLatin1Char(','));
    }
    case SetTime:
        // The year byte counts from 2000 and so covers 2000 to 2255. The other five fields are
        // padded to two digits.
        return QStringLiteral("setTime %1-%2-%3 %4:%5:%6")
            .arg(2000 + quint8(payload.at(0)))
            .arg(twoDigits(quint8(payload.at(1))), twoDigits(quint8(payload.at(2))),
                 twoDigits(quint8(payload.at(3))), twoDigits(quint8(payload.at(4))),
                 twoDigits(quint8(payload.at(5))));
    case GimbalSetToPitchYaw:
        // One decimal shows the full resolution, as the frame carries tenths of a degree.
        return QStringLiteral("gimbalSetToPitchYaw pitch=%1 yaw=%2")
            .arg(pitchDegrees(), 0, 'f', 1).arg(yawDegrees(), 0, 'f', 1);
    case SetKVN:
        // Payload layout: bytes 0 to 3 ip, 4 bitrate, 5 resolution, 6 encode, 7 to 10 gateway. The
        // three middle values are signed, so 0xFF prints as -1.
        return QStringLiteral("setKVN ip=%1 bitrate=%2 resolution=%3 encode=%4 gateway=%5")
            .arg(addressText(payload, 0))
            .arg(qint8(payload.at(4))).arg(qint8(payload.at(5))).arg(qint8(payload.at(6)))
            .arg(addressText(payload, 7));
    default:
        break;
    }
    // A method set by decode() that gets this far was taken from the table, so its row exists.
    const ShortEntry *entry = findShort(method);
    QString text = QString::fromLatin1(entry->name);
    // Only named bytes are added: moveLeftUp with data 3 and 5 gives "moveLeftUp xspeed=3
    // yspeed=5", while stopMove prints its name alone.
    if (entry->data1Name)
        text += QStringLiteral(" %1=%2").arg(QString::fromLatin1(entry->data1Name)).arg(data1);
    if (entry->data2Name)
        text += QStringLiteral(" %1=%2").arg(QString::fromLatin1(entry->data2Name)).arg(data2);
    // Shown only when it differs from 0x01, in decimal. Long commands have returned above and
    // never print an address.
    if (address != 0x01)
        text += QStringLiteral(" (address %1)").arg(address);
    return text;
}

// Gives 0.0 for any other method, so check the method first where a real zero angle has to be told
// apart.
double PodCommand::pitchDegrees() const
{
    return method == GimbalSetToPitchYaw ? angleAt(payload, 0) : 0.0;
}

// Yaw follows pitch in the payload, in bytes 2 and 3.
double PodCommand::yawDegrees() const
{
    return method == GimbalSetToPitchYaw ? angleAt(payload, 2) : 0.0;
}
