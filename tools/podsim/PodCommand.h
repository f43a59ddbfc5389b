#pragma once

#include <QByteArray>
#include <QString>

// One command frame as the pod understands it: which catalogue method sent
// it and with which arguments, plus the text the simulator logs for it
// ("moveLeft speed=32", "setTime 2024-05-17 13:45:30").
// Threading: a plain value; decode() is a pure function.
struct PodCommand
{
    enum Method {
        Unknown,
        StopMove, MoveUp, MoveDown, MoveLeft, MoveRight,
        MoveLeftUp, MoveLeftDown, MoveRightUp, MoveRightDown,
        ZoomIn, ZoomOut, ZoomStop,
        PointMoveTo, PointTrack, PointTrackStop, TargetCheckOpen, TargetCheckClose,
        TakePhoto, StartRecord, StopRecord,
        ModeYawFollow, ModeYawLock, OneKeyDown, OneKeyCenter, YawCenterOnly,
        PitchDownOnly, ModeFPV, ModeUpward, ModeDownward,
        SetHZH, SetWC, ContinuousDistanceOpen, ContinuousDistanceClose, SetRcxZoomTo,
        OsdOpen, OsdClose, TrackAutoZoomOpen, TrackAutoZoomClose,
        LaserLightOpen, LaserLightClose, ElectronicZoomOpen, ElectronicZoomClose,
        ClearFrogOpen, ClearFrogClose,
        ManualFocusOpen, ManualFocusClose, ManualFocusNear, ManualFocusFar, ManualFocusStop,
        QuerySbusData, QueryVersion, SetKjgZoomTo, SetFrequency, SetProtocl,
        RtspRecovery, QueryKVN, GimbalSetOn, GimbalSetOff, GimbalSetReboot,
        SetFrameSize, AdjustLeft, AdjustRight, AdjustUp, AdjustDown,
        EnterBootloader,
        SetSbus, SetTime, GimbalSetToPitchYaw, SetKVN,
    };

    Method method = Unknown;
    QByteArray frame;
    // Short frames: the pod address and the two data bytes as sent.
    quint8 address = 0x01;
    quint8 data1 = 0;
    quint8 data2 = 0;
    // Long frames: the bytes between the length byte and the checksum.
    QByteArray payload;

    // Decodes a frame that the cutter has accepted (checksum already good).
    static PodCommand decode(const QByteArray &frame);

    // The method's name as the ground station calls it; "unknown" if none.
    QString name() const;
    // The log text: the name and the arguments.
    QString describe() const;

    // gimbalSetToPitchYaw's angles in degrees.
    double pitchDegrees() const;
    double yawDegrees() const;
};
