#include "PodCommands.h"

#include "PodFrames.h"
#include "PodProtocol.h"

#include <cstring>

namespace PodCommands {

using namespace PodProtocol;

const QList<Short> &table()
{
    static const QList<Short> rows = {
        // name, command, function, data 1, data 2
        {"stopMove", MotionCommand, 0x00, 0, 0},
        {"moveUp", MotionCommand, 0x08, 0, First},
        {"moveDown", MotionCommand, 0x10, 0, First},
        {"moveLeft", MotionCommand, 0x04, First, 0},
        {"moveRight", MotionCommand, 0x02, First, 0},
        {"moveLeftUp", MotionCommand, 0x0C, First, Second},
        {"moveLeftDown", MotionCommand, 0x14, First, Second},
        {"moveRightUp", MotionCommand, 0x0A, First, Second},
        {"moveRightDown", MotionCommand, 0x12, First, Second},
        // The pod's own codes: in 0x40, out 0x20, stop 0x60.
        {"zoomIn", MotionCommand, 0x40, First, 0},
        {"zoomOut", MotionCommand, 0x20, First, 0},
        {"zoomStop", MotionCommand, 0x60, 0, 0},
        {"pointmoveto", PointMoveCommand, 0x00, First, Second},
        {"pointtrack", TrackCommand, 0x00, First, Second},
        {"pointtrackstop", TrackCommand, 0x01, 0, 0},
        {"targetCheckOpen", TrackCommand, 0x02, 0, 0},
        {"targetCheckClose", TrackCommand, 0x03, 0, 0},
        {"takePhoto", CaptureCommand, 0x00, 0, 0},
        {"startRecord", CaptureCommand, 0x01, 0, 0},
        {"stopRecord", CaptureCommand, 0x02, 0, 0},
        {"modeYawFollow", GimbalModeCommand, 0x00, 0, 0},
        {"modeYawLock", GimbalModeCommand, 0x01, 0, 0},
        {"oneKeyDown", GimbalModeCommand, 0x02, 0, 0},
        {"oneKeyCenter", GimbalModeCommand, 0x03, 0, 0},
        {"yawCenterOnly", GimbalModeCommand, 0x04, 0, 0},
        {"pitchDownOnly", GimbalModeCommand, 0x05, 0, 0},
        {"modeFPV", GimbalModeCommand, 0x06, 0, 0},
        {"modeUpward", GimbalModeCommand, 0x07, 0, 0},
        {"modeDownward", GimbalModeCommand, 0x08, 0, 0},
        {"setHZH", PictureInPictureCommand, 0x00, First, 0},
        {"setWC", PaletteCommand, 0x00, First, 0},
        // Ranging is the one on/off pair that uses functions 1 and 2.
        {"continuousDistanceOpen", RangingCommand, 0x01, 0, 0},
        {"continuousDistanceClose", RangingCommand, 0x02, 0, 0},
        {"setRcxZoomTo", ThermalZoomCommand, 0x00, First, 0},
        {"osdOpen", OsdCommand, 0x00, 0, 0},
        {"osdClose", OsdCommand, 0x01, 0, 0},
        {"trackAutoZoomOpen", TrackAutoZoomCommand, 0x00, 0, 0},
        {"trackAutoZoomClose", TrackAutoZoomCommand, 0x01, 0, 0},
        {"laserLightOpen", LaserLightCommand, 0x00, 0, 0},
        {"laserLightClose", LaserLightCommand, 0x01, 0, 0},
        {"electronicZoomOpen", ImageCommand, 0x00, 0, 0},
        {"electronicZoomClose", ImageCommand, 0x01, 0, 0},
        {"clearFrogOpen", ImageCommand, 0x05, 0x03, 0},
        {"clearFrogClose", ImageCommand, 0x06, 0, 0},
        {"manualFocusOpen", ManualFocusCommand, 0x00, 0, 0},
        {"manualFocusClose", ManualFocusCommand, 0x01, 0, 0},
        {"manualFocusNear", ManualFocusCommand, 0x02, 0, 0},
        {"manualFocusFar", ManualFocusCommand, 0x03, 0, 0},
        {"manualFocusStop", ManualFocusCommand, 0x04, 0, 0},
        {"querySbusData", QueryCommand, 0x00, 0, 0},
        {"queryVersion", QueryCommand, 0x02, 0, 0},
        {"setKjgZoomTo", VisibleZoomCommand, 0x00, First, 0},
        {"setFrequency", TelemetryCommand, 0x00, First, 0},
        {"setProtocl", TelemetryCommand, 0x01, First, 0},
        {"rtspRecovery", NetworkCommand, 0x00, 0, 0},
        {"queryKVN", NetworkCommand, 0x01, 0, 0},
        {"gimbalSetOn", GimbalPowerCommand, 0x00, 0, 0},
        {"gimbalSetOff", GimbalPowerCommand, 0x01, 0, 0},
        {"gimbalSetReboot", GimbalPowerCommand, 0x02, 0, 0},
        {"setFrameSize", FrameSizeCommand, 0x00, First, 0},
        // D1 carries the direction, D2 the step size (0 small, 1 large).
        {"adjust_left", AdjustCommand, 0x00, 0x00, First},
        {"adjust_right", AdjustCommand, 0x00, 0x01, First},
        {"adjust_up", AdjustCommand, 0x00, 0x02, First},
        {"adjust_down", AdjustCommand, 0x00, 0x03, First},
    };
    return rows;
}

const Short *find(const char *name)
{
    for (const Short &row : table()) {
        if (std::strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

namespace {

int dataByte(int source, int first, int second)
{
    if (source == First)
        return first;
    if (source == Second)
        return second;
    return source;
}

} // namespace

QByteArray frame(const Short &command, int first, int second)
{
    return PodFrames::shortFrame(command.command, command.function, dataByte(command.data1, first, second),
                                 dataByte(command.data2, first, second));
}

} // namespace PodCommands
