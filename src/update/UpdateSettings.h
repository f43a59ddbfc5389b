#pragma once

#include "DeviceConfig.h"

#include <QString>

// The firmware update's settings, group "Update" of the settings file
// (keys, defaults and checks in DeviceConfig): where the upgrade server is,
// what the serial bootloader expects as its handshake answer, and
// optionally which port the bootloader is on (for systems whose ports carry
// no USB identifiers, and for a pty in tests). The handshake answer is a
// secret of the pod's bootloader: it has no built-in value and is never
// logged or shown.
// Threading: a plain value; load() reads the file on the calling thread.
struct UpdateSettings
{
    QString serverAddress;   // default empty (not configured)
    quint16 serverPort = 7003;
    QString handshakeAnswer; // default empty (not configured)
    QString bootloaderPort;  // default empty (find by USB identifiers)

    static UpdateSettings from(const DeviceConfig &config);
    // Reads the group from `fileName` afresh, so that an edit of the file
    // counts at the next update.
    static UpdateSettings load(const QString &fileName = DeviceConfig::defaultFileName());
};
