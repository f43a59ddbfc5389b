#pragma once

#include <QString>

// The firmware update's settings, group "Update" of device_config.ini in
// the working directory: where the upgrade server is, what the serial
// bootloader expects as its handshake answer, and optionally which port the
// bootloader is on (for systems whose ports carry no USB identifiers, and
// for a pty in tests). The handshake answer is a secret of the pod's
// bootloader: it has no built-in value and is never logged or shown.
// Threading: a plain value; load() reads the file on the calling thread.
struct UpdateSettings
{
    QString serverAddress;   // key "serverAddress", default empty (not configured)
    quint16 serverPort = 7003; // key "serverPort"
    QString handshakeAnswer; // key "handshakeAnswer", default empty (not configured)
    QString bootloaderPort;  // key "bootloaderPort", default empty (find by USB identifiers)

    // Reads the group from `fileName` (INI). A missing file or key, or a
    // port that is not a number in 1..65535, leaves that field's default.
    static UpdateSettings load(const QString &fileName = QStringLiteral("device_config.ini"));
};
