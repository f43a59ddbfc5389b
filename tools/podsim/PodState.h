#pragma once

// What the pod reports in its telemetry, in engineering units (metres,
// degrees, decimal degrees). The reply encoders scale and round it.
// Threading: a plain value.
struct PodState
{
    double laserDistance = 0.0; // metres, 0 when there is no echo
    double roll = 0.0;
    double pitch = 0.0; // degrees, -120..30, positive up
    double yaw = 0.0;   // degrees, -180..180, positive to the right
    int zoomStep = 0;   // visible-light camera, 0-based
    bool tracking = false;
    double targetLatitude = 0.0;
    double targetLongitude = 0.0;
    double targetAltitude = 0.0; // metres
    double zoomFactor = 1.0;
    bool recording = false;
    int workMode = 0; // 0 Follow, 1 Lock, 2 Down, 3 FPV, 4 Upward
    // The aircraft block of the 49-byte layout.
    double planeLatitude = 0.0;
    double planeLongitude = 0.0;
    double planeAltitude = 0.0; // metres
    double planeYaw = 0.0;      // degrees
};
