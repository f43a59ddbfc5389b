#pragma once

#include "GamepadFrame.h"

#include <array>

// What each axis and button of the gamepad does, and how the axes are
// shaped: the operator's choices, kept in the [Joystick] settings group.
// The enum values are the indexes of the interface's lists and the numbers
// stored in the settings file, so they only ever grow at the end.
// Threading: a plain value.
struct GamepadLayout
{
    enum AxisFunction { AxisNone, AxisYaw, AxisPitch, AxisZoom, AxisFocus, AxisFunctionCount };
    enum ButtonFunction {
        ButtonNone,
        ButtonPhoto,
        ButtonRecord,        // start or stop recording, by the pod's reported state
        ButtonCentre,
        ButtonOneKeyDown,
        ButtonTracking,      // point tracking on or off
        ButtonStopTracking,
        ButtonZoomIn,        // held
        ButtonZoomOut,       // held
        ButtonFocusNear,     // held
        ButtonFocusFar,      // held
        ButtonPip,           // next picture-in-picture layout
        ButtonPalette,       // next thermal palette
        ButtonModeCycle,     // follow, lock, FPV
        ButtonSpeedUp,
        ButtonSpeedDown,
        ButtonFunctionCount
    };

    static constexpr int deadZoneMax = 50; // percent of the travel
    static constexpr int expoMax = 100;    // percent of cubic blend

    std::array<int, GamepadFrame::axisCount> axisFunction{AxisYaw, AxisPitch, AxisNone, AxisZoom, AxisZoom};
    // R is the right stick's vertical axis, up negative: inverted so that
    // pushing it up zooms in. U is the triggers, right minus left.
    std::array<bool, GamepadFrame::axisCount> axisInvert{false, false, false, true, false};
    int deadZone = 10; // percent
    int expo = 30;     // percent
    // A, B, X, Y, LB, RB, Back, Start, left stick, right stick.
    std::array<int, GamepadFrame::buttonCount> buttonFunction{
        ButtonPhoto, ButtonRecord, ButtonCentre, ButtonOneKeyDown, ButtonZoomOut,
        ButtonZoomIn, ButtonPalette, ButtonModeCycle, ButtonSpeedDown, ButtonSpeedUp};

    static bool isHeld(int function)
    {
        return function == ButtonZoomIn || function == ButtonZoomOut || function == ButtonFocusNear
            || function == ButtonFocusFar;
    }
    bool operator==(const GamepadLayout &o) const
    {
        return axisFunction == o.axisFunction && axisInvert == o.axisInvert && deadZone == o.deadZone
            && expo == o.expo && buttonFunction == o.buttonFunction;
    }
};
