/*
 * Reads the update settings from an INI file into a plain value, trimming the texts.
 */
#include "UpdateSettings.h"

#include <QSettings>

UpdateSettings UpdateSettings::load(const QString &fileName)
{
    UpdateSettings s;
    QSettings ini(fileName, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Update"));
    s.serverAddress = ini.value(QStringLiteral("serverAddress")).toString().trimmed();
    bool ok = false;
    const int port = ini.value(QStringLiteral("serverPort")).toInt(&ok);
    // Checked before narrowing to quint16, where 70000 would wrap to 4464. A missing key leaves ok
    // false.
    if (ok && port > 0 && port <= 65535)
        s.serverPort = quint16(port);
    s.handshakeAnswer = ini.value(QStringLiteral("handshakeAnswer")).toString().trimmed();
    s.bootloaderPort = ini.value(QStringLiteral("bootloaderPort")).toString().trimmed();
    ini.endGroup();
    return s;
}
