#pragma once

#include <QtGlobal>

// The pod's wire vocabulary in one place: sync bytes, the command byte of
// every short command frame, the long command frame types, the reply kinds
// with their fixed lengths, and the sizes of the SBUS and KVN tables. The
// controller, the reply cutter and the pod simulator all name these bytes
// from here; field offsets stay with each decoder and encoder.
// Threading: constants only.
namespace PodProtocol {

// Short command frame: FF 01 command function data1 data2 checksum.
constexpr quint8 ShortSync = 0xFF;
constexpr quint8 PodAddress = 0x01;
constexpr int ShortFrameSize = 7;
// Long frames, both ways: EE type length payload checksum.
constexpr quint8 LongHeader = 0xEE;
// Header, type, length and checksum around a long frame's payload.
constexpr int LongFrameOverhead = 4;

// Byte 2 of a short frame; the function byte (3) picks the action within.
enum Command : quint8 {
    MotionCommand = 0x00, // gimbal motion and zoom
    PointMoveCommand = 0x10,
    TrackCommand = 0x11,
    CaptureCommand = 0x12, // photo and recording
    GimbalModeCommand = 0x13,
    PictureInPictureCommand = 0x14,
    PaletteCommand = 0x15,
    RangingCommand = 0x16,
    ThermalZoomCommand = 0x17,
    OsdCommand = 0x19,
    TrackAutoZoomCommand = 0x1A,
    LaserLightCommand = 0x1B,
    ImageCommand = 0x1C, // electronic zoom and defog
    ManualFocusCommand = 0x1D,
    QueryCommand = 0x1E,
    VisibleZoomCommand = 0x1F,
    TelemetryCommand = 0x20, // return rate and layout
    NetworkCommand = 0x21,   // video stream recovery and KVN query
    GimbalPowerCommand = 0x22,
    FrameSizeCommand = 0x24,
    AdjustCommand = 0x27,
    BootloaderCommand = 0x28, // sent by the serial firmware update only
};

// Byte 1 of the long frames the ground station sends.
enum LongType : quint8 {
    SbusMapLongType = 0x82,
    TimeLongType = 0x83,
    AngleLongType = 0x84,
    KvnLongType = 0x87,
};

// Byte 1 of the pod's replies.
enum ReplyType : quint8 {
    Telemetry01Type = 0x01,
    Telemetry03Type = 0x03,
    Telemetry0AType = 0x0A,
    SbusMapType = 0x04,
    VersionType = 0x06,
    KvnAddressType = 0x08,
    KvnSettingsType = 0x09,
};

// Table sizes of the SBUS map and the KVN settings.
constexpr int SbusChannelCount = 24;   // channels in the map, both ways
constexpr int SbusFunctionCount = 13;  // of them, functions the interface assigns
constexpr int KvnFieldCount = 11;      // IP (4), three codes, gateway (4)
constexpr int AddressFieldCount = 4;

struct Kind
{
    quint8 type;
    quint8 length; // total, header and checksum included
};

// Every long frame each side sends: byte 1 and byte 2 (the total length).
constexpr Kind ReplyKinds[] = {
    {Telemetry01Type, 29},
    {Telemetry03Type, 37},
    {Telemetry0AType, 49}, // with the aircraft block
    {SbusMapType, SbusChannelCount + LongFrameOverhead},
    {VersionType, 11},
    {KvnSettingsType, KvnFieldCount + LongFrameOverhead},
    {KvnAddressType, AddressFieldCount + LongFrameOverhead},
};
constexpr Kind CommandKinds[] = {
    {SbusMapLongType, SbusChannelCount + LongFrameOverhead},
    {TimeLongType, 6 + LongFrameOverhead},
    {AngleLongType, 4 + LongFrameOverhead},
    {KvnLongType, KvnFieldCount + LongFrameOverhead},
};

// The length `kinds` gives `type`, 0 when it has none.
template<int N>
constexpr int lengthIn(const Kind (&kinds)[N], quint8 type)
{
    for (const Kind &k : kinds) {
        if (k.type == type)
            return k.length;
    }
    return 0;
}

// Total length of a reply or a long command of `type`, 0 when there is none.
constexpr int replyLength(quint8 type) { return lengthIn(ReplyKinds, type); }
constexpr int commandLength(quint8 type) { return lengthIn(CommandKinds, type); }

constexpr int MaxReplyLength = 49;
static_assert(replyLength(Telemetry0AType) == MaxReplyLength);

} // namespace PodProtocol
